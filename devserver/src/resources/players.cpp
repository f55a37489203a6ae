// The player directory: GET /staff/players?search=... and GET /staff/players/:id.
#include <algorithm>

#include "player_records.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

constexpr int search_limit = 200;

// LIKE pattern that matches `text` literally, with "\" as the escape.
std::string like_literal(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // The backslash must be escaped as well, or it would act on the character after it. The term
    // "50%_a" becomes "50\%\_a".
    if (c == '%' || c == '_' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

ApiResponse list_players(RequestContext& ctx) {
  const auto& caller = ctx.caller();
  const std::string term = ctx.query("search").value_or("");
  // Names and e-mails match the term anywhere, but an id only from its start. An empty term is
  // caught by ?2 = '' and picks every account, up to the limit.
  const std::string anywhere = "%" + like_literal(term) + "%";
  const std::string prefix = like_literal(term) + "%";
  // E-mail addresses are searched only for staff who may see them.
  static const std::string sql =
      summary_select_sql(
          "?2 = '' OR a.username LIKE ?3 ESCAPE '\\' OR a.id LIKE ?4 ESCAPE '\\' "
          "OR (?5 = 1 AND a.email LIKE ?3 ESCAPE '\\')") +
      "ORDER BY a.username LIMIT ?6";  // user names are unique without case
  // The arguments bind in order to ?1 to ?6. The time must come first, since the condition for a
  // ban in force inside the SELECT uses ?1.
  auto rows = ctx.services.db.query(sql,
      ctx.services.clock.now_ms(), term, anywhere, prefix, caller.can(permission::players_email) ? 1 : 0, search_limit);
  json players = json::array();
  while (rows.next()) players.push_back(summary_json(rows, caller));
  // The flags form the answer object itself, and the players are added beside them.
  json answer = permission_flags(caller);
  answer["players"] = std::move(players);
  return ApiResponse::of(std::move(answer));
}

// Gives JSON null when the account has no metrics row, which one_player takes as the sign to leave
// the member out.
json metrics_of(Database& db, const std::string& id) {
  auto row = db.query(
      "SELECT play_time_seconds, blocks_mined, blocks_placed, distance_walked, flight_time, explored_area, "
      "mobs_defeated, deaths, quests_completed FROM player_metrics WHERE account_id = ?",
      id);
  // The row is read by position, so this list must follow the SELECT. The distance is the one
  // value read as a real number.
  if (!row.next()) return nullptr;
  return {{"playTimeSeconds", row.integer(0)}, {"blocksMined", row.integer(1)},   {"blocksPlaced", row.integer(2)},
          {"distanceWalked", row.real(3)},     {"flightTime", row.integer(4)},    {"exploredArea", row.integer(5)},
          {"mobsDefeated", row.integer(6)},    {"deaths", row.integer(7)},        {"questsCompleted", row.integer(8)}};
}

// Starts from the same summary as the list and adds to it what the detail view needs: language,
// game account, metrics, records and the caller's flags.
ApiResponse one_player(RequestContext& ctx) {
  auto& db = ctx.services.db;
  const auto& caller = ctx.caller();
  const std::string& id = ctx.param("id");
  auto player = player_summary(db, caller, id, ctx.services.clock.now_ms());
  // The code below dereferences player, so it relies on not_found leaving the method.
  if (!player) not_found("There is no player account with this id.");
  {
    // The result of next() is not tested, because player_summary has just found this account.
    auto row = db.query("SELECT language, minecraft_uuid, minecraft_name, game_connection FROM accounts WHERE id = ?", id);
    row.next();
    if (!row.is_null(0)) (*player)["language"] = row.text(0);
    if (!row.is_null(1)) {
      // A linked account without a stored name still gets a name member, as an empty string; the
      // connection is left out when it is null.
      json minecraft = {{"uuid", row.text(1)}, {"name", row.optional_text(2).value_or("")}};
      if (!row.is_null(3)) minecraft["connection"] = row.text(3);
      (*player)["minecraft"] = std::move(minecraft);
    }
  }
  if (auto metrics = metrics_of(db, id); !metrics.is_null()) (*player)["metrics"] = std::move(metrics);
  // The newest records, and how many older ones the answer leaves out.
  const auto shown = static_cast<std::int64_t>(ctx.services.options.limits.records_per_player);
  json records = json::array();
  {
    // The id breaks ties between records created in the same millisecond, so the cut at the limit
    // falls in the same place each time.
    auto rows = db.query(std::string("SELECT ") + record_columns +
                             " FROM player_records WHERE account_id = ? ORDER BY created_at DESC, id DESC LIMIT ?",
                         id, shown);
    while (rows.next()) records.push_back(record_json(rows));
  }
  // The total also counts the records shown. With a limit of 100, 130 records give 30 older ones,
  // while 40 records would give -60 and are held at 0.
  auto total = db.query("SELECT COUNT(*) FROM player_records WHERE account_id = ?", id);
  total.next();
  (*player)["olderRecords"] = std::max<std::int64_t>(0, total.integer(0) - shown);
  (*player)["records"] = std::move(records);
  // Merges the three flags into the top level of the player object, where list_players puts them
  // in its answer too.
  player->update(permission_flags(caller));
  return ApiResponse::of(std::move(*player));
}

}  // namespace

// Both routes need the permission to read players; what else the caller may see or do is worked
// out inside the handlers.
void register_players(Router& router) {
  router.add({http::verb::get, "/staff/players", Require::staff(permission::players_read), list_players});
  router.add({http::verb::get, "/staff/players/:id", Require::staff(permission::players_read), one_player});
}

}  // namespace tessaron
