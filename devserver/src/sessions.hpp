#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "router.hpp"

namespace tessaron {

class Database;
struct Services;

struct IssuedSession {
  std::string token;  // handed out once; only its hash is stored
  std::string id;
  std::int64_t expires_at;
};

// The caller behind an "Authorization: Bearer ..." header value, if its
// session is valid now.
std::optional<Caller> find_caller(Services& services, std::string_view authorization);
std::optional<Caller> caller_for_token(Services& services, std::string_view token);

IssuedSession open_session(Services& services, const std::string& account_id, const std::string& device,
                           const std::string& audience, const std::string& peer);
// Whether the session is neither revoked nor expired now.
bool session_is_live(Services& services, const std::string& session_id);
// When a live session expires unless it is used (simulation time); nothing when it is not live.
std::optional<std::int64_t> live_session_expiry(Services& services, const std::string& session_id);
// Marks the session revoked and closes its WebSockets; false when it was not live.
bool revoke_session(Services& services, const std::string& session_id);

std::set<std::string, std::less<>> permissions_of(Database& db, const std::string& account_id);
void record_security_event(Services& services, const std::string& account_id, const std::string& action,
                           const std::string& peer);
// One entry of the staff audit trail: a change `account_id` made, as "METHOD /path (action)".
void record_staff_audit(Services& services, const std::string& account_id, const std::string& action);

}  // namespace tessaron
