/*
 * Turns bearer tokens into callers and keeps the session rows behind them. A sign-in inserts a row
 * that holds the token's hash. A later request has its header value reduced to the bare token,
 * which is hashed again to find the row, extend it and load the account's permissions. A session
 * is live while revoked_at is null and expires_at lies strictly after the simulated now, and the
 * lookups here repeat that test in SQL. Revoking also goes through the hub, so that open
 * WebSockets end with their session.
 */
#include "sessions.hpp"

#include <vector>

#include "crypto.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

// last_seen_at (and with it the expiry, which runs from the last use) is
// refreshed at most this often, to keep reads cheap.
constexpr std::int64_t last_seen_resolution_ms = 60'000;

// The scheme matches in any letter case and includes its space, so "BEARER  abc " gives "abc",
// while "Bearer" alone or followed only by spaces gives nothing. The result is a view into the
// argument and must not outlive it.
std::optional<std::string_view> bearer_token(std::string_view authorization) {
  constexpr std::string_view scheme = "bearer ";
  if (authorization.size() <= scheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // std::tolower is undefined for negative values, which a plain char above 127 can have; hence
    // the cast.
    if (std::tolower(static_cast<unsigned char>(authorization[i])) != scheme[i]) return std::nullopt;
  }
  auto token = authorization.substr(scheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  if (token.empty()) return std::nullopt;
  return token;
}

}  // namespace

// Two roles may grant the same permission, which still appears once. An account without roles gets
// an empty set.
std::set<std::string, std::less<>> permissions_of(Database& db, const std::string& account_id) {
  std::set<std::string, std::less<>> permissions;
  auto rows = db.query(
      "SELECT DISTINCT rp.permission FROM account_roles ar "
      "JOIN role_permissions rp ON rp.role_id = ar.role_id WHERE ar.account_id = ?",
      account_id);
  while (rows.next()) permissions.insert(rows.text(0));
  return permissions;
}

std::optional<Caller> caller_for_token(Services& services, std::string_view token) {
  const auto now = services.clock.now_ms();
  Caller caller;
  std::int64_t last_seen = 0;
  {
    // The block ends the row cursor before the update below runs on the same database.
    auto row = services.db.query(
        "SELECT s.id, s.account_id, a.username, s.audience, s.last_seen_at FROM sessions s "
        "JOIN accounts a ON a.id = s.account_id "
        "WHERE s.token_hash = ? AND s.revoked_at IS NULL AND s.expires_at > ?",
        crypto::token_hash(token), now);
    if (!row.next()) return std::nullopt;
    caller.session_id = row.text(0);
    caller.account_id = row.text(1);
    caller.username = row.text(2);
    caller.audience = row.text(3);
    last_seen = row.integer(4);
  }
  // With last_seen_at 1,000,000, a call at 1,059,999 writes nothing, and one at 1,060,000 moves
  // both last use and expiry.
  if (now - last_seen >= last_seen_resolution_ms) {
    services.db
        .query("UPDATE sessions SET last_seen_at = ?, expires_at = ? WHERE id = ?", now,
               now + services.options.limits.session_lifetime_ms, caller.session_id)
        .run();
  }
  // Read afresh on each call, so a changed role takes effect with the next request, without a new
  // sign-in.
  caller.permissions = permissions_of(services.db, caller.account_id);
  return caller;
}

std::optional<Caller> find_caller(Services& services, std::string_view authorization) {
  const auto token = bearer_token(authorization);
  if (!token) return std::nullopt;
  return caller_for_token(services, *token);
}

IssuedSession open_session(Services& services, const std::string& account_id, const std::string& device,
                           const std::string& audience, const std::string& peer) {
  const auto now = services.clock.now_ms();
  // The braces fill token, id and expires_at in declaration order; token and id are both strings,
  // so swapping them would still compile.
  IssuedSession issued{crypto::new_token(), crypto::random_hex(16), now + services.options.limits.session_lifetime_ms};
  services.db
      .query(
          "INSERT INTO sessions (id, token_hash, account_id, device_name, audience, peer, created_at, "
          "last_seen_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          issued.id, crypto::token_hash(issued.token), account_id, device, audience, peer, now, now,
          issued.expires_at)
      .run();
  // Past the cap the account's oldest live sessions end, so that no loop of sign-ins piles them up.
  std::vector<std::string> surplus;
  {
    // Skips the newest sessions up to the cap and returns the rest: with a cap of 3 and five live
    // sessions, the two oldest. The higher rowid comes first among rows of the same millisecond.
    // The ids are collected before any row is revoked, so the table is not updated under the
    // cursor.
    auto rows = services.db.query(
        "SELECT id FROM sessions WHERE account_id = ? AND revoked_at IS NULL AND expires_at > ? "
        "ORDER BY created_at DESC, rowid DESC LIMIT -1 OFFSET ?",
        account_id, now, static_cast<std::int64_t>(services.options.limits.sessions_per_account));
    while (rows.next()) surplus.push_back(rows.text(0));
  }
  for (const auto& id : surplus) revoke_session(services, id);
  return issued;
}

// Asking does not count as use: last_seen_at and expires_at stay as they are, so a socket that
// checks its session does not prolong it.
std::optional<std::int64_t> live_session_expiry(Services& services, const std::string& session_id) {
  auto row = services.db.query("SELECT expires_at FROM sessions WHERE id = ? AND revoked_at IS NULL AND expires_at > ?",
                               session_id, services.clock.now_ms());
  if (!row.next()) return std::nullopt;
  return row.integer(0);
}

bool session_is_live(Services& services, const std::string& session_id) {
  return live_session_expiry(services, session_id).has_value();
}

bool revoke_session(Services& services, const std::string& session_id) {
  services.db
      .query("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", services.clock.now_ms(),
             session_id)
      .run();
  // Read directly after the update, as another statement would replace the count. A repeated
  // revocation matches no row, keeps the first revoked_at and returns false.
  const bool revoked = services.db.changes() > 0;
  if (revoked) services.hub.close_sessions_of(session_id);
  return revoked;
}

// Stamped with simulated time, like the session rows, so both stay comparable after a test moves
// the clock.
void record_staff_audit(Services& services, const std::string& account_id, const std::string& action) {
  services.db
      .query("INSERT INTO staff_audit (account_id, action, created_at) VALUES (?, ?, ?)", account_id, action,
             services.clock.now_ms())
      .run();
}

void record_security_event(Services& services, const std::string& account_id, const std::string& action,
                           const std::string& peer) {
  services.db
      .query("INSERT INTO security_events (account_id, action, peer, created_at) VALUES (?, ?, ?, ?)", account_id,
             action, peer, services.clock.now_ms())
      .run();
}

}  // namespace tessaron
