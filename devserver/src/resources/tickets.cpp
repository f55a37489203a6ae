// /cases/tickets: the players' support requests. GET lists them with their
// conversation and history; POST works on one with the action "reply",
// "status", "priority" or "claim" and answers the ticket as it then is.
// Internal notes reach only a caller who may manage tickets.
#include "body.hpp"
#include "cases.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::string_view kind = "ticket";
// A 1 MiB picture as base64 in a JSON reply, with room for the text beside it.
constexpr std::size_t reply_body_limit = (picture_limit_bytes + 2) / 3 * 4 + 64 * 1024;

// ticket_json reads these by position, from 0 for t.id to 6 for t.assigned. The text runs on
// through the join, so list can append an ORDER BY and answer a WHERE; t.created_at can be sorted
// by without being selected.
constexpr const char* ticket_columns =
    "t.id, t.subject, a.username, t.status, t.priority, t.punishment_id, t.assigned FROM tickets t "
    "JOIN accounts a ON a.id = t.account_id";

// with_internal is bound as 1 or 0 into the OR: 1 makes the condition true for every message of
// the ticket, 0 leaves those with internal = 0. The filter sits in the query, so internal text
// isn't even loaded for a caller who may not see it.
json messages_of(Database& db, std::int64_t ticket, bool with_internal) {
  json messages = json::array();
  auto row = db.query(
      "SELECT id, author, created_at, text, internal, filename, picture_id FROM ticket_messages "
      "WHERE ticket_id = ? AND (internal = 0 OR ?) ORDER BY id",
      ticket, with_internal ? 1 : 0);
  while (row.next()) {
    json message = {{"id", row.integer(0)},
                    {"author", row.text(1)},
                    {"at", iso_time(row.integer(2))},
                    {"text", row.text(3)},
                    {"internal", row.integer(4) != 0}};
    const auto picture = row.is_null(6) ? std::nullopt : std::optional(row.integer(6));
    // attachment and filename appear together or not at all; the filename column, which reply
    // stores as NULL without a picture, is read only here.
    if (auto url = picture_data_url(db, picture)) {
      message["attachment"] = *url;
      message["filename"] = row.text(5);
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

json ticket_json(Database& db, const Statement& row, const Caller& caller) {
  const auto id = row.integer(0);
  // The punishment is a string in either case: 17 becomes "#17" and NULL an empty string.
  return {{"id", id},
          {"subject", row.text(1)},
          {"player", row.text(2)},
          {"status", row.text(3)},
          {"priority", row.text(4)},
          {"punishment", row.is_null(5) ? std::string() : "#" + std::to_string(row.integer(5))},
          {"assigned", row.text(6)},
          {"messages", messages_of(db, id, caller.can(permission::tickets_manage))},
          {"audit", audit_lines(db, kind, id)}};
}

ApiResponse list(RequestContext& ctx) {
  json items = json::array();
  auto row = ctx.services.db.query(std::string("SELECT ") + ticket_columns + " ORDER BY t.created_at DESC, t.id DESC");
  while (row.next()) items.push_back(ticket_json(ctx.services.db, row, ctx.caller()));
  return ApiResponse::of({{"items", std::move(items)}});
}

// The ticket the body names, with its status; 404 when there is none.
std::pair<std::int64_t, std::string> named_ticket(RequestContext& ctx, const BodyReader& body) {
  // The status comes along in the same query because reply needs it; the other actions take just
  // the id.
  const auto id = body.id("id", "Name the ticket in id.");
  auto row = ctx.services.db.query("SELECT status FROM tickets WHERE id = ?", id);
  if (!row.next()) not_found("There is no ticket with this id.");
  return {id, row.text(0)};
}

ApiResponse answer(RequestContext& ctx, std::int64_t id) {
  auto row = ctx.services.db.query(std::string("SELECT ") + ticket_columns + " WHERE t.id = ?", id);
  row.next();
  return ApiResponse::of(ticket_json(ctx.services.db, row, ctx.caller()));
}

// One change of the ticket with its audit line, answered with the ticket.
template <class Change>
ApiResponse change(RequestContext& ctx, std::int64_t id, std::string_view what, Change&& apply) {
  // The change has to come first, so that answer reads the ticket with the new values in it.
  change_case(ctx, kind, id, what, apply);
  return answer(ctx, id);
}

ApiResponse reply(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto [id, status] = named_ticket(ctx, body);
  // reply alone looks at the stored status. set_status and claim don't, so they can move a closed
  // ticket to another status, after which replies are taken again.
  if (status == "CLOSED") conflict("This ticket is closed and takes no more messages.");
  const auto text = body.text({"text", 8000, "Write a message.", "The message is longer than 8000 characters."});
  const bool internal = body.flag("internal", false);
  const auto attachment = body.optional_text({"attachment", reply_body_limit});
  std::optional<Picture> picture;
  std::string filename;
  // The filename is asked for only with an attachment. Both are read before change is called, so
  // an error raised here leaves no message behind.
  if (attachment) {
    picture = read_picture(*attachment);
    filename = body.text({"filename", 255, "Name the attached picture in filename."});
  }
  std::string what = internal ? "added an internal note" : "replied to the player";
  if (picture) what += " with the picture " + filename;
  return change(ctx, id, what, [&](Database& db) {
    std::optional<std::int64_t> picture_id;
    // The picture goes in first because the message row stores its id. Without one both filename
    // and picture_id are NULL, and messages_of then shows no attachment.
    if (picture) picture_id = store_picture(db, *picture);
    db.query("INSERT INTO ticket_messages (ticket_id, author, text, internal, filename, picture_id, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             id, ctx.caller().username, text, internal ? 1 : 0, picture ? std::optional(filename) : std::nullopt,
             picture_id, ctx.services.clock.now_ms())
        .run();
  });
}

ApiResponse set_status(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_ticket(ctx, body).first;
  const auto status = body.one_of("status", ticket_statuses);
  return change(ctx, id, "set the status to " + status,
                [&](Database& db) { db.query("UPDATE tickets SET status = ? WHERE id = ?", status, id).run(); });
}

ApiResponse set_priority(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_ticket(ctx, body).first;
  const auto priority = body.one_of("priority", case_priorities);
  return change(ctx, id, "set the priority to " + priority,
                [&](Database& db) { db.query("UPDATE tickets SET priority = ? WHERE id = ?", priority, id).run(); });
}

// The claim is recorded for the caller, whatever name the body gives.
ApiResponse claim(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = named_ticket(ctx, body).first;
  // IN PROGRESS is the default for a claim without a status; the assigned name is overwritten
  // without a look at who held the ticket before.
  const auto status = body.optional_one_of("status", ticket_statuses).value_or("IN PROGRESS");
  const auto& who = ctx.caller().username;
  return change(ctx, id, "claimed the ticket (" + status + ")", [&](Database& db) {
    db.query("UPDATE tickets SET assigned = ?, status = ? WHERE id = ?", who, status, id).run();
  });
}

// GET /cases/tickets/attachments/:id: a message's picture as its bytes, offered for download.
ApiResponse attachment(RequestContext& ctx) {
  auto& db = ctx.services.db;
  // The id in the path is the message's, not the picture's. A message without a picture drops out
  // of the join, and an internal one drops out for a caller who may not manage tickets, so both
  // give the same 404 as an unknown id.
  auto row = db.query(
      "SELECT m.filename, p.content_type, p.bytes FROM ticket_messages m JOIN case_pictures p ON p.id = m.picture_id "
      "WHERE m.id = ? AND (m.internal = 0 OR ?)",
      ctx.param("id"), ctx.caller().can(permission::tickets_manage) ? 1 : 0);
  if (!row.next()) not_found("There is no picture with this id.");
  auto response = ApiResponse::of_bytes(row.text(2), row.text(1));
  response.headers.emplace_back("Content-Disposition", attachment_disposition(row.text(0)));
  return response;
}

}  // namespace

void register_tickets(Router& router) {
  router.add({http::verb::get, "/cases/tickets", Require::staff(permission::tickets_read), list});
  router.add({http::verb::get, "/cases/tickets/attachments/:id", Require::staff(permission::tickets_read), attachment});
  // A body_limit of 0 leaves the route on the router's fallback limit.
  const auto action = [&](std::string name, Handler handler, std::size_t body_limit = 0) {
    Route route{http::verb::post, "/cases/tickets", Require::staff(permission::tickets_manage), std::move(handler)};
    route.action = std::move(name);
    route.body_limit = body_limit;
    router.add(std::move(route));
  };
  // Only reply takes a picture, so it gets the larger limit: for a picture limit of 1048576 bytes
  // that is 349526 * 4 + 65536 = 1463640 bytes.
  action("reply", reply, reply_body_limit);
  action("status", set_status);
  action("priority", set_priority);
  action("claim", claim);
}

}  // namespace tessaron
