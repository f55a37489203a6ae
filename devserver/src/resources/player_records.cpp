/*
 * Builds the account summaries and record objects that the player directory and the punishment
 * actions send. summary_select_sql writes the SELECT whose columns summary_json reads by position,
 * and player_summary uses the two together for one account id. record_json depends in the same way
 * on the order of record_columns, so a column list and its reader must change together. The
 * caller's permissions decide whether the e-mail is included and how the action flags are set.
 */
#include "player_records.hpp"

#include "database.hpp"
#include "time_text.hpp"

namespace tessaron {

// The ban condition stands in the join and not in the WHERE, so an account without a ban in force
// keeps its row. Roles and bans multiply in the join: three roles and one ban count as 3. The
// count is only compared with 0, so this does not matter.
std::string summary_select_sql(std::string_view condition) {
  // One grouped pass over the accounts with their roles and bans in force, in
  // the order of the user-name index, so that a LIMIT stops it early. The role
  // name is SQLite's bare column beside the one MAX(): that of the highest role.
  return std::string(
             "SELECT a.id, a.username, a.rank, COALESCE(ro.name, 'player'), COUNT(r.id) > 0, a.joined_at, a.email, "
             "a.minecraft_uuid, a.minecraft_name, MAX(ro.level) "
             "FROM accounts a "
             "LEFT JOIN account_roles ar ON ar.account_id = a.id "
             "LEFT JOIN roles ro ON ro.id = ar.role_id "
             "LEFT JOIN player_records r ON r.account_id = a.id AND r.type = 'BAN' AND ") +
         record_in_force_sql + " WHERE (" + std::string(condition) + ") GROUP BY a.username ";
}

json summary_json(const Statement& row, const Caller& caller) {
  json player = {{"id", row.text(0)},          {"name", row.text(1)},
                 {"rank", row.text(2)},        {"staffRole", row.text(3)},
                 {"banned", row.integer(4) != 0}, {"joined", iso_time(row.integer(5))}};
  if (caller.can(permission::players_email)) player["email"] = row.text(6);
  if (!row.is_null(7)) player["minecraftUuid"] = row.text(7);
  if (!row.is_null(8)) player["minecraftName"] = row.text(8);
  return player;
}

// The id binds to ?2 because the ban condition in the join already takes ?1 for the time.
std::optional<json> player_summary(Database& db, const Caller& caller, const std::string& id, std::int64_t now_ms) {
  static const std::string sql = summary_select_sql("a.id = ?2");
  auto row = db.query(sql, now_ms, id);
  if (!row.next()) return std::nullopt;
  return summary_json(row, caller);
}

json record_json(const Statement& row) {
  json record = {{"id", std::to_string(row.integer(0))},
                 {"type", row.text(1)},
                 {"punishmentId", std::to_string(row.integer(2))},
                 {"reason", row.text(3)},
                 {"author", row.text(5)},
                 {"date", iso_time(row.integer(6))}};
  if (!row.is_null(4)) record["duration"] = row.text(4);
  if (!row.is_null(7)) record["issuedAt"] = row.integer(7);
  // Three outcomes: an explicit null for a permanent record, a time for a limited one, and no
  // expiresAt at all for a record with neither, such as a note.
  if (row.integer(9) != 0) {
    record["expiresAt"] = nullptr;  // permanent
  } else if (!row.is_null(8)) {
    record["expiresAt"] = row.integer(8);
  }
  if (!row.is_null(10)) {
    record["revokedAt"] = row.integer(10);
    record["revokedBy"] = row.text(11);
    record["revokeReason"] = row.text(12);
  }
  return record;
}

json permission_flags(const Caller& caller) {
  return {{"canCreate", caller.can(permission::punishments_create)},
          {"canRevoke", caller.can(permission::punishments_revoke)},
          {"canNote", caller.can(permission::players_notes)}};
}

}  // namespace tessaron
