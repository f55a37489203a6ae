// /cases/reports: reports that players filed against other players. GET
// lists them; POST works on one with the action "priority", "claim", "note"
// or "status" and answers the report as it then is. The internal notes reach
// only a caller who may manage reports.
#include "body.hpp"
#include "cases.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::string_view kind = "report";

// Everything after SELECT with the joins already in it, so a query adds just its WHERE or ORDER
// BY. report_json reads the columns by position, 0 for r.id up to 10 for r.result, so a column put
// in the middle shifts the indexes there. The inner joins leave out a report whose target or
// reporter has no account row.
constexpr const char* report_columns =
    "r.id, target.username, r.category, r.status, r.priority, r.created_at, reporter.username, r.reason, "
    "r.evidence_id, r.assigned, r.result FROM reports r JOIN accounts target ON target.id = r.target_id "
    "JOIN accounts reporter ON reporter.id = r.reporter_id";

json notes_of(Database& db, std::int64_t report) {
  json notes = json::array();
  auto row = db.query("SELECT text FROM report_notes WHERE report_id = ? ORDER BY id", report);
  while (row.next()) notes.push_back(row.text(0));
  return notes;
}

// row has to stand on a result row of report_columns. The history, notes and picture come from
// further calls on db while that row is still in use, so list repeats them for each report.
json report_json(Database& db, const Statement& row, const Caller& caller) {
  const auto id = row.integer(0);
  json report = {{"id", id},
                 {"target", row.text(1)},
                 {"category", row.text(2)},
                 {"status", row.text(3)},
                 {"priority", row.text(4)},
                 {"created", iso_time(row.integer(5))},
                 {"reporter", row.text(6)},
                 {"description", row.text(7)},
                 {"assigned", row.text(9)},
                 {"result", row.text(10)},
                 {"audit", audit_lines(db, kind, id)}};
  if (caller.can(permission::reports_manage)) report["notes"] = notes_of(db, id);
  // evidence_id, column 8, may be NULL and is then passed on as nullopt; the evidence key appears
  // only when a URL comes back.
  if (auto evidence = picture_data_url(db, row.is_null(8) ? std::nullopt : std::optional(row.integer(8)))) {
    report["evidence"] = *evidence;
  }
  return report;
}

ApiResponse list(RequestContext& ctx) {
  json items = json::array();
  auto row = ctx.services.db.query(std::string("SELECT ") + report_columns + " ORDER BY r.created_at DESC, r.id DESC");
  while (row.next()) items.push_back(report_json(ctx.services.db, row, ctx.caller()));
  return ApiResponse::of({{"items", std::move(items)}});
}

// Shared first step of the four actions: an unknown id becomes a 404 before change_case is
// reached, so no change is attempted on a report that isn't there.
std::int64_t named_report(RequestContext& ctx, const BodyReader& body) {
  const auto id = body.id("id", "Name the report in id.");
  auto row = ctx.services.db.query("SELECT 1 FROM reports WHERE id = ?", id);
  if (!row.next()) not_found("There is no report with this id.");
  return id;
}

// One change of the report with its audit line, answered with the report.
template <class Change>
ApiResponse change(RequestContext& ctx, std::int64_t id, std::string_view what, Change&& apply) {
  // The report is read again after the change, so the answer shows the stored values. apply
  // captures the handler's locals by reference, so it must not be kept beyond this call.
  change_case(ctx, kind, id, what, apply);
  auto row = ctx.services.db.query(std::string("SELECT ") + report_columns + " WHERE r.id = ?", id);
  row.next();
  return ApiResponse::of(report_json(ctx.services.db, row, ctx.caller()));
}

ApiResponse set_priority(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_report(ctx, body);
  const auto priority = body.one_of("priority", case_priorities);
  return change(ctx, id, "set the priority to " + priority,
                [&](Database& db) { db.query("UPDATE reports SET priority = ? WHERE id = ?", priority, id).run(); });
}

// The claim is recorded for the caller, whatever name the body gives.
ApiResponse claim(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_report(ctx, body);
  // A body without a status gives INVESTIGATING, and the audit line then reads "claimed the report
  // (INVESTIGATING)". The update doesn't compare the former assigned name, so a later claim
  // replaces an earlier one.
  const auto status = body.optional_one_of("status", report_statuses).value_or("INVESTIGATING");
  const auto& who = ctx.caller().username;
  return change(ctx, id, "claimed the report (" + status + ")", [&](Database& db) {
    db.query("UPDATE reports SET assigned = ?, status = ? WHERE id = ?", who, status, id).run();
  });
}

ApiResponse add_note(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_report(ctx, body);
  const auto text = body.text({"text", 4000, "Write the note.", "The note is longer than 4000 characters."});
  // The audit line leaves out the note's text: report_json sends the audit to every reader of
  // reports, the notes only to those who may manage them.
  return change(ctx, id, "added an internal note", [&](Database& db) {
    db.query("INSERT INTO report_notes (report_id, author, text, created_at) VALUES (?, ?, ?, ?)", id,
             ctx.caller().username, text, ctx.services.clock.now_ms())
        .run();
  });
}

// Resolving or dismissing takes a public outcome; reopening clears it.
ApiResponse set_status(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_report(ctx, body);
  const auto status = body.one_of("status", report_statuses);
  const TextField result_field{"result", 4000, "Write the outcome the reporter sees.",
                               "The outcome is longer than 4000 characters."};
  const bool closing = status == "RESOLVED" || status == "DISMISSED";
  // RESOLVED and DISMISSED go through the required read of result, the other statuses through the
  // optional one. A body that reopens without a result stores an empty string over the old
  // outcome, while one that carries a result stores that.
  const std::string result = closing ? body.text(result_field) : body.optional_text(result_field).value_or("");
  std::string what = "set the status to " + status;
  if (!result.empty()) what += " with the outcome: " + result;
  return change(ctx, id, what, [&](Database& db) {
    db.query("UPDATE reports SET status = ?, result = ? WHERE id = ?", status, result, id).run();
  });
}

}  // namespace

void register_reports(Router& router) {
  router.add({http::verb::get, "/cases/reports", Require::staff(permission::reports_read), list});
  // The four POST routes share one path and permission; the name put into route.action is what the
  // router compares with the body's action to choose among them.
  const auto action = [&](std::string name, Handler handler) {
    Route route{http::verb::post, "/cases/reports", Require::staff(permission::reports_manage), std::move(handler)};
    route.action = std::move(name);
    router.add(std::move(route));
  };
  action("priority", set_priority);
  action("claim", claim);
  action("note", add_note);
  action("status", set_status);
}

}  // namespace tessaron
