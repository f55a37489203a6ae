// GET /health: whether the database answers a real query. No token.
#include "services.hpp"

namespace tessaron {
namespace {

ApiResponse health(RequestContext& ctx) {
  try {
    auto row = ctx.services.db.query("SELECT count(*) FROM accounts");
    if (row.next()) return ApiResponse::of({{"status", "ok"}, {"database", "connected"}});
  } catch (const DatabaseError&) {
  }
  return ApiResponse::of({{"status", "degraded"}, {"database", "unavailable"}, {"error", "The database cannot be read."}},
                         http::status::service_unavailable);
}

}  // namespace

void register_health(Router& router) { router.add({http::verb::get, "/health", Require::open(), health}); }

}  // namespace tessaron
