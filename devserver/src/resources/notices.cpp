// The caller's notices: GET /communication?notices=1 and POST /communication
// with the action "read", which marks all of them read.
#include "publishing.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr int notice_limit = 200;

ApiResponse list_notices(RequestContext& ctx) {
  publish_due(ctx.services);  // a queued release's notices are due on the clock
  json notices = json::array();
  auto rows = ctx.services.db.query(
      "SELECT id, text, created_at, read_at FROM notices WHERE account_id = ? "
      "ORDER BY created_at DESC, id DESC LIMIT ?",
      ctx.caller().account_id, notice_limit);
  while (rows.next()) {
    notices.push_back({{"id", std::to_string(rows.integer(0))},
                       {"text", rows.text(1)},
                       {"read", !rows.is_null(3)},
                       {"createdAt", iso_time(rows.integer(2))}});
  }
  return ApiResponse::of({{"notices", notices}});
}

ApiResponse mark_read(RequestContext& ctx) {
  ctx.services.db
      .query("UPDATE notices SET read_at = ? WHERE account_id = ? AND read_at IS NULL", ctx.services.clock.now_ms(),
             ctx.caller().account_id)
      .run();
  return ApiResponse::of({{"marked", ctx.services.db.changes()}});
}

}  // namespace

void register_notices(Router& router) {
  Route list{http::verb::get, "/communication", Require::staff(), list_notices};
  list.query_flag = "notices";
  router.add(std::move(list));
  Route read{http::verb::post, "/communication", Require::staff(), mark_read};
  read.action = "read";
  router.add(std::move(read));
}

}  // namespace tessaron
