// GET /staff/overview: the dashboard's counts, straight from the database.
#include "services.hpp"

namespace tessaron {
namespace {

std::int64_t count(Database& db, std::string_view sql) {
  auto row = db.query(sql);
  return row.next() ? row.integer(0) : 0;
}

ApiResponse overview(RequestContext& ctx) {
  auto& db = ctx.services.db;
  return ApiResponse::of({
      // Open: not yet resolved or closed; unresolved: open or under investigation.
      {"tickets", count(db, "SELECT count(*) FROM tickets WHERE status NOT IN ('RESOLVED', 'CLOSED')")},
      {"reports", count(db, "SELECT count(*) FROM reports WHERE status IN ('OPEN', 'INVESTIGATING')")},
      {"registered", count(db, "SELECT count(*) FROM accounts")},
  });
}

}  // namespace

void register_overview(Router& router) {
  router.add({http::verb::get, "/staff/overview", Require::staff(), overview});
}

}  // namespace tessaron
