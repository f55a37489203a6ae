// Issuing and lifting punishments, warnings and notes:
// POST /staff/players/:id with the action "create" or "revoke".
#include <algorithm>
#include <array>

#include "body.hpp"
#include "player_records.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

// The reason of a punishment or of its revocation; `missing` says which.
TextField reason_field(std::string_view missing) {
  // The limit and its message are shared by create and revoke; only the message for an absent
  // reason differs.
  return {.name = "reason",
          .max_characters = 4000,
          .missing = missing,
          .too_long = "The reason is longer than 4000 characters."};
}

// One duration that staff can choose. The label is what the request sends and what is stored with
// the record; the length is added to the time of issue.
struct DurationChoice {
  std::string_view label;
  std::int64_t ms;  // 0: permanent
};
constexpr std::array<DurationChoice, 6> duration_choices = {{{"10 minutes", 10 * 60'000},
                                                             {"1 hour", 3'600'000},
                                                             {"24 hours", 24 * 3'600'000},
                                                             {"7 days", 7 * 24 * 3'600'000LL},
                                                             {"30 days", 30 * 24 * 3'600'000LL},
                                                             {"Permanent", 0}}};
// Taken from the table at compile time, so the labels that create accepts cannot drift from the
// durations it can look up.
constexpr auto duration_labels = [] {
  std::array<std::string_view, duration_choices.size()> labels{};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = duration_choices[i].label;
  return labels;
}();
constexpr std::array<std::string_view, 4> kinds = {"BAN", "MUTE", "WARN", "NOTE"};

void require_account(Database& db, const std::string& id) {
  auto row = db.query("SELECT 1 FROM accounts WHERE id = ?", id);
  if (!row.next()) not_found("There is no player account with this id.");
}

// Reads a record back after a write, so that the answer has the same form as the records in the
// player's detail view. The id must exist, since next() is not tested.
json record_by_id(Database& db, std::int64_t record_id) {
  auto row = db.query(std::string("SELECT ") + record_columns + " FROM player_records WHERE id = ?", record_id);
  row.next();
  return record_json(row);
}

// Issues a record of one of the four kinds. The account, kind, permission, reason and duration are
// checked before the transaction starts, so a refused request writes nothing.
ApiResponse create(RequestContext& ctx) {
  auto& s = ctx.services;
  const auto& caller = ctx.caller();
  const std::string& account = ctx.param("id");
  const BodyReader body(ctx.body());
  require_account(s.db, account);

  const std::string kind = body.one_of("kind", kinds);
  // The kind must be known first because it chooses the permission: a NOTE needs players_notes,
  // the other three need punishments_create.
  if (kind == "NOTE" ? !caller.can(permission::players_notes) : !caller.can(permission::punishments_create)) {
    forbidden(kind == "NOTE" ? "You may not add notes to player accounts." : "You may not issue a " + kind + ".");
  }
  const std::string reason = body.text(reason_field("Enter a reason."));

  const auto now = s.clock.now_ms();
  // These stay empty for WARN and NOTE and are stored as null, with permanent as 0. A duration
  // sent with those kinds is not read.
  std::optional<std::string> duration;
  std::optional<std::int64_t> expires_at;
  bool permanent = false;
  if (kind == "BAN" || kind == "MUTE") {
    const std::string label = body.one_of("duration", duration_labels);
    // The search cannot fail, because one_of has let through only labels of this table; the result
    // is therefore dereferenced without a test.
    const auto& choice = *std::find_if(duration_choices.begin(), duration_choices.end(),
                                       [&](const DurationChoice& c) { return c.label == label; });
    duration = label;
    permanent = choice.ms == 0;
    // "10 minutes" issued at 1,000,000 expires at 1,600,000. A permanent record keeps a null
    // expiry and is told apart by its own column.
    if (!permanent) expires_at = now + choice.ms;
  }

  // The next number is read and used inside one transaction.
  Transaction transaction(s.db);
  std::int64_t number = 1001;
  {
    // Numbers run across all accounts and kinds. An empty table gives COALESCE(NULL, 1000) + 1 =
    // 1001; a highest number of 1040 gives 1041.
    auto row = s.db.query("SELECT COALESCE(MAX(punishment_id), 1000) + 1 FROM player_records");
    if (row.next()) number = row.integer(0);
  }
  s.db.query(
         "INSERT INTO player_records (account_id, type, punishment_id, reason, duration, author, created_at, "
         "issued_at, expires_at, permanent) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         account, kind, number, reason, duration, caller.username, now, now, expires_at, permanent ? 1 : 0)
      .run();
  // Must be read straight after the insert, before another insert changes it.
  const auto id = s.db.last_insert_id();
  transaction.commit();
  return ApiResponse::of({{"record", record_by_id(s.db, id)}}, http::status::created);
}

// Lifts a ban or mute in force by marking its record. A warning, a note, an expired record or one
// already revoked is refused.
ApiResponse revoke(RequestContext& ctx) {
  auto& s = ctx.services;
  const auto& caller = ctx.caller();
  const std::string& account = ctx.param("id");
  const BodyReader body(ctx.body());
  require_account(s.db, account);
  const auto record_id = body.id("recordId", "Name the record to revoke in recordId.");
  const std::string reason = body.text(reason_field("Enter a reason for the revocation."));

  const auto now = s.clock.now_ms();
  {
    // The condition is selected as a value instead of filtering the rows. No row then means a
    // wrong id or another account's record, and a 0 means that the record exists but is not in
    // force, so the two get different answers.
    auto row = s.db.query(
        std::string("SELECT ") + record_in_force_sql + " FROM player_records r WHERE r.id = ?2 AND r.account_id = ?3",
        now, record_id, account);
    if (!row.next()) not_found("There is no such record on this account.");
    if (row.integer(0) == 0) conflict("Only an active BAN or MUTE can be revoked.");
  }
  // The record stays; it only gains its revocation.
  s.db.query("UPDATE player_records SET revoked_at = ?, revoked_by = ?, revoke_reason = ? WHERE id = ?", now,
             caller.username, reason, record_id)
      .run();
  return ApiResponse::of({{"record", record_by_id(s.db, record_id)}});
}

}  // namespace

// Both routes have the same verb and path and differ by action. Issuing asks only for the reading
// permission here, because create checks the permission that fits the kind.
void register_punishments(Router& router) {
  Route issue{http::verb::post, "/staff/players/:id", Require::staff(permission::players_read), create};
  issue.action = "create";
  router.add(std::move(issue));
  Route lift{http::verb::post, "/staff/players/:id", Require::staff(permission::punishments_revoke), revoke};
  lift.action = "revoke";
  router.add(std::move(lift));
}

}  // namespace tessaron
