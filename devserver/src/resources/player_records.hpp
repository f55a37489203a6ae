#pragma once
// What players.cpp and punishments.cpp share: the record and summary forms and
// the rules for an active punishment.
#include <cstdint>
#include <string>
#include <string_view>

#include "api_types.hpp"
#include "router.hpp"

namespace tessaron {

class Database;
class Statement;

// The columns record_json reads, in its order.
inline constexpr const char* record_columns =
    "id, type, punishment_id, reason, duration, author, created_at, issued_at, expires_at, permanent, "
    "revoked_at, revoked_by, revoke_reason";
json record_json(const Statement& row);

// SQL condition on a player_records row `r` for "in force at ?1": not revoked,
// a BAN or MUTE, with an issue time, and not yet expired.
inline constexpr const char* record_in_force_sql =
    "r.revoked_at IS NULL AND r.type IN ('BAN', 'MUTE') AND r.issued_at IS NOT NULL "
    "AND (r.permanent = 1 OR r.expires_at IS NULL OR r.expires_at > ?1)";

// canCreate, canRevoke and canNote for this caller.
json permission_flags(const Caller& caller);

// The account's summary as the list shows it, or nothing when there is no such account.
std::optional<json> player_summary(Database& db, const Caller& caller, const std::string& id, std::int64_t now_ms);
// The columns summary_json reads, one row for each account that `condition`
// (on accounts `a`) picks, grouped by the user name (its order: case
// ignored); the query binds ?1 to the current time.
std::string summary_select_sql(std::string_view condition);
json summary_json(const Statement& row, const Caller& caller);

}  // namespace tessaron
