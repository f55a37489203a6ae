// The signed-in account's own sessions and security history: /auth/sessions
// and /auth/audit.
#include "services.hpp"
#include "sessions.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr int audit_limit = 100;

// A session is listed while it is neither revoked nor expired, the same test revoke_one applies,
// so a listed id can be revoked until its time runs out.
ApiResponse list_sessions(RequestContext& ctx) {
  const auto& caller = ctx.caller();
  json sessions = json::array();
  auto rows = ctx.services.db.query(
      "SELECT id, device_name, created_at, last_seen_at FROM sessions "
      "WHERE account_id = ? AND revoked_at IS NULL AND expires_at > ? ORDER BY created_at DESC, id",
      caller.account_id, ctx.services.clock.now_ms());
  while (rows.next()) {
    sessions.push_back({{"id", rows.text(0)},
                        {"device_name", rows.text(1)},
                        {"created_at", iso_time(rows.integer(2))},
                        {"last_seen_at", iso_time(rows.integer(3))},
                        {"current", rows.text(0) == caller.session_id}});
  }
  return ApiResponse::of({{"sessions", sessions}, {"currentSession", caller.session_id}});
}

// The caller's own current session is accepted here too, since the query does not exclude it;
// revoking it then works like signing out.
ApiResponse revoke_one(RequestContext& ctx) {
  auto& s = ctx.services;
  const auto& caller = ctx.caller();
  const std::string& id = ctx.param("id");
  std::string device;
  {
    // Another account's session is "not found", like one that never existed.
    auto row = s.db.query(
        "SELECT device_name FROM sessions WHERE id = ? AND account_id = ? AND revoked_at IS NULL AND expires_at > ?",
        id, caller.account_id, s.clock.now_ms());
    if (!row.next()) not_found("There is no such session.");
    // The name is copied out because the row ends with this block, before the session is changed
    // and the event needs the name.
    device = row.text(0);
  }
  revoke_session(s, id);
  record_security_event(s, caller.account_id, "Session revoked: " + device, ctx.request.peer);
  return ApiResponse::no_content();
}

// The ids are gathered first and revoked afterwards, so the sessions table is not being read while
// it changes.
ApiResponse revoke_others(RequestContext& ctx) {
  auto& s = ctx.services;
  const auto& caller = ctx.caller();
  std::vector<std::string> others;
  {
    // "Others" are the account's other sessions in the same application.
    auto rows = s.db.query(
        "SELECT id FROM sessions WHERE account_id = ? AND audience = ? AND id <> ? AND revoked_at IS NULL "
        "AND expires_at > ?",
        caller.account_id, caller.audience, caller.session_id, s.clock.now_ms());
    while (rows.next()) others.push_back(rows.text(0));
  }
  // The revocations and their event are committed together: a failure halfway leaves no session
  // revoked without the entry. With no other session the loop does nothing, yet an event with the
  // count (0) is still written.
  Transaction transaction(s.db);
  for (const auto& id : others) revoke_session(s, id);
  record_security_event(s, caller.account_id, "Other sessions revoked (" + std::to_string(others.size()) + ")",
                        ctx.request.peer);
  transaction.commit();
  return ApiResponse::no_content();
}

// Events of the same millisecond are ordered by their id, so the newest comes first even then;
// what lies beyond audit_limit is not reported.
ApiResponse audit(RequestContext& ctx) {
  json events = json::array();
  auto rows = ctx.services.db.query(
      "SELECT id, created_at, action FROM security_events WHERE account_id = ? "
      "ORDER BY created_at DESC, id DESC LIMIT ?",
      ctx.caller().account_id, audit_limit);
  while (rows.next()) {
    events.push_back(
        {{"id", std::to_string(rows.integer(0))}, {"created_at", iso_time(rows.integer(1))}, {"action", rows.text(2)}});
  }
  return ApiResponse::of({{"events", events}});
}

}  // namespace

void register_account_sessions(Router& router) {
  router.add({http::verb::get, "/auth/sessions", Require::signed_in(), list_sessions});
  // The path ending in "others" also fits the pattern with :id below, where "others" would be
  // looked up as a session id. Keep the literal path ahead of the pattern.
  router.add({http::verb::delete_, "/auth/sessions/others", Require::signed_in(), revoke_others});
  router.add({http::verb::delete_, "/auth/sessions/:id", Require::signed_in(), revoke_one});
  router.add({http::verb::get, "/auth/audit", Require::signed_in(), audit});
}

}  // namespace tessaron
