// Sign-in and the signed-in account: /auth/login, /auth/logout, /auth/me,
// /auth/permissions and /staff/access.
#include <algorithm>
#include <cctype>
#include <string>

#include "body.hpp"
#include "crypto.hpp"
#include "services.hpp"
#include "sessions.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::size_t max_login_length = 254;
constexpr std::size_t max_password_length = 1024;
constexpr std::size_t max_device_length = 120;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// the bytes of non-ASCII text may have as plain char.
std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr const char* blocked_event = "Sign-in blocked: too many attempts";

// The newest entry is taken by id, not by time, so entries of one millisecond keep their order. An
// account without entries gives an empty string, which differs from blocked_event.
std::string last_security_event(Services& s, const std::string& account_id) {
  auto row = s.db.query("SELECT action FROM security_events WHERE account_id = ? ORDER BY id DESC LIMIT 1", account_id);
  return row.next() ? row.text(0) : std::string();
}

[[noreturn]] void too_many_attempts(std::int64_t wait_ms) {
  // Rounds up, so that a client waiting the stated time is not early: 1 ms gives 1 second, 1000 ms
  // gives 1 and 1001 ms gives 2.
  const auto seconds = std::max<std::int64_t>(1, (wait_ms + 999) / 1000);
  HttpError refusal(http::status::too_many_requests,
                    "Too many sign-in attempts. Try again in " + std::to_string(seconds) + " seconds.");
  refusal.headers.emplace_back("Retry-After", std::to_string(seconds));
  throw refusal;
}

struct Account {
  std::string id;
  // Empty for an account that has no password; login then takes the dummy verification.
  std::optional<std::string> password_hash;
};

std::optional<Account> find_account(Database& db, const std::string& login) {
  auto row = db.query("SELECT id, password_hash FROM accounts WHERE username = ? OR email = ? LIMIT 1", login, login);
  if (!row.next()) return std::nullopt;
  return Account{row.text(0), row.optional_text(1)};
}

// Works in three steps: this body checks the limits and counts the attempt, the first lambda does
// the costly hash work without touching the database, and the continuation it returns writes the
// outcome. The lambdas capture copies of everything but the services, so they do not depend on
// this call's locals.
ApiResponse login(RequestContext& ctx) {
  auto& s = ctx.services;
  const BodyReader body(ctx.body());
  const std::string login_text = body.text({"login", max_login_length, "Enter your user name or e-mail address."});
  // Trimming is off, so spaces around a password are part of it.
  const std::string password = body.text(
      {.name = "password", .max_characters = max_password_length, .missing = "Enter your password.", .trim = false});
  const std::string device = body.optional_text({"device", max_device_length}).value_or("Unknown device");
  const std::string audience = body.optional_text({"audience", max_device_length}).value_or("default");

  const auto now = s.clock.now_ms();
  const std::string& peer = ctx.request.peer;
  // Looked up before the limits are checked, because the limiter's key depends on whether an
  // account was found. The prefixes in the key keep an unknown login from sharing a counter with
  // an account id.
  const auto account = find_account(s.db, login_text);
  // A known account is limited as one, whether it is named by user name or by e-mail.
  const std::string login_key = account ? "account " + account->id : "login " + lower(login_text);
  const auto peer_wait = s.peer_failures.blocked_for(peer, now);
  const auto login_wait = s.login_failures.blocked_for(login_key, now);
  if (peer_wait || login_wait) {
    // One entry per run of refusals: a caller hammering a locked account must not
    // push the account's real history out of its newest entries.
    if (account && last_security_event(s, account->id) != blocked_event) {
      record_security_event(s, account->id, blocked_event, peer);
    }
    // The longer wait is reported, since both limits must be free before another attempt gets
    // through; a limit that does not block counts as 0.
    too_many_attempts(std::max(peer_wait.value_or(0), login_wait.value_or(0)));
  }

  // Tested before the attempt is recorded, so a caller turned away for lack of room does not use
  // up an attempt.
  if (!s.workers.has_room()) too_busy();
  // Counted before the hash, so that the attempts still in flight count against
  // the limits too; a success forgets the login's. A peer is counted only for
  // names no account has: a typo in one's own password locks out nobody else.
  s.login_failures.record(login_key, now);
  if (!account) s.peer_failures.record(peer, now);

  // Unknown accounts and accounts without a password cost one verification too.
  const auto hash = account ? account->password_hash : std::nullopt;
  return ApiResponse::after([&s, hash, password, account, login_key, device, audience, peer]() -> Continuation {
    // No hash means either no account or no password, and both take the dummy path.
    const bool valid = hash ? crypto::verify_password(*hash, password) : crypto::verify_against_dummy(password);
    return [&s, valid, account, login_key, device, audience, peer]() -> ApiResponse {
      // Beyond this test the account is dereferenced unchecked, which relies on the dummy
      // verification yielding false.
      if (!valid) {
        if (account) record_security_event(s, account->id, "Failed sign-in", peer);
        throw HttpError(http::status::unauthorized, "Invalid login or password.");
      }
      // Clears the login's count alone; failures counted against the peer for unknown names stay
      // until they expire.
      s.login_failures.forget(login_key);
      const auto issued = open_session(s, account->id, device, audience, peer);
      record_security_event(s, account->id, "Signed in on " + device, peer);
      record_staff_audit(s, account->id, "POST /auth/login");
      return ApiResponse::of(
          {{"token", issued.token}, {"sessionId", issued.id}, {"expiresAt", iso_time(issued.expires_at)}});
    };
  });
}

// Ends the session the request came with; the account's other sessions stay signed in.
ApiResponse logout(RequestContext& ctx) {
  const auto& caller = ctx.caller();
  revoke_session(ctx.services, caller.session_id);
  record_security_event(ctx.services, caller.account_id, "Signed out", ctx.request.peer);
  return ApiResponse::no_content();
}

ApiResponse me(RequestContext& ctx) {
  auto& db = ctx.services.db;
  const auto& caller = ctx.caller();
  json roles = json::array();
  std::int64_t level = 0;
  {
    auto rows = db.query(
        "SELECT r.name, r.level FROM account_roles ar JOIN roles r ON r.id = ar.role_id "
        "WHERE ar.account_id = ? ORDER BY r.level DESC, r.name",
        caller.account_id);
    while (rows.next()) {
      // Roles of level 0 or below are left out of the list. The reported level starts at 0, so an
      // account without roles gets an empty list and level 0.
      if (rows.integer(1) > 0) roles.push_back(rows.text(0));
      level = std::max(level, rows.integer(1));
    }
  }
  auto row = db.query("SELECT username, email, joined_at FROM accounts WHERE id = ?", caller.account_id);
  // A session can be valid while its account row is gone; that is answered as not signed in.
  if (!row.next()) throw HttpError(http::status::unauthorized, "The account no longer exists.");
  return ApiResponse::of({{"id", caller.account_id},
                          {"username", row.text(0)},
                          {"email", row.text(1)},
                          {"roles", roles},
                          {"roleLevel", level},
                          {"createdAt", iso_time(row.integer(2))},
                          {"sessionId", caller.session_id}});
}

ApiResponse permissions(RequestContext& ctx) {
  json list = json::array();
  for (const auto& permission : ctx.caller().permissions) list.push_back(permission);
  return ApiResponse::of({{"permissions", list}});
}

// Holds no check of its own: the staff requirement on its route decides, and reaching this handler
// is the answer.
ApiResponse staff_access(RequestContext& ctx) {
  return ApiResponse::of({{"access", true}, {"username", ctx.caller().username}});
}

}  // namespace

void register_auth(Router& router) {
  router.add({http::verb::post, "/auth/login", Require::open(), login});
  router.add({http::verb::post, "/auth/logout", Require::signed_in(), logout});
  router.add({http::verb::get, "/auth/me", Require::signed_in(), me});
  router.add({http::verb::get, "/auth/permissions", Require::signed_in(), permissions});
  router.add({http::verb::get, "/staff/access", Require::staff(), staff_access});
}

}  // namespace tessaron
