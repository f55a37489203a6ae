// Recruitment: GET /workflow/recruitment reads every position with its
// application form and every application with its answers, notes, audit
// lines and conversation. POST with the action "position" creates or
// replaces a position by its id, form included; "status", "rating", "note"
// and "message" review an application. Every review change adds an audit line
// saying when, who and what.
#include <map>

#include "body.hpp"
#include "board_task.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

constexpr std::string_view path = "/workflow/recruitment";
// The first limit counts stored positions, the second the questions of one form.
constexpr std::size_t position_limit = 200;
constexpr std::size_t question_limit = 50;

constexpr std::array<std::string_view, 5> question_kinds = {"text", "long", "number", "choice", "boolean"};
constexpr std::array<std::string_view, 6> application_statuses = {"Submitted", "Under review", "Interview",
                                                                   "Decision pending", "Accepted", "Rejected"};

// The given word completes both messages: "position" yields "Name the position by its id." and
// "The position's id must be a UUID."
std::string uuid_member(const BodyReader& fields, std::string_view what) {
  return fields.uuid("id", "Name the " + std::string(what) + " by its id.", "The " + std::string(what) + "'s id must be a UUID.");
}

// Reads the questions of all positions with one query and groups them by position, instead of
// running a query for each position.
json list_positions(Database& db) {
  std::map<std::int64_t, json> forms;
  auto questions = db.query("SELECT position_seq, id, label, kind, required, options FROM recruitment_questions "
                            "ORDER BY position_seq, place");
  while (questions.next()) {
    // A position's first question creates a null value in the map, which push_back turns into an
    // array. The query's order by place keeps the questions in form order.
    forms[questions.integer(0)].push_back({{"id", questions.text(1)},
                                           {"label", questions.text(2)},
                                           {"kind", questions.text(3)},
                                           {"required", questions.integer(4) != 0},
                                           {"options", questions.text(5)}});
  }
  json positions = json::array();
  auto rows = db.query("SELECT seq, id, title, description, open FROM recruitment_positions ORDER BY seq");
  while (rows.next()) {
    const auto form = forms.find(rows.integer(0));
    // A position without questions has no entry in the map, so it needs an explicit empty array to
    // keep the member a list.
    positions.push_back({{"id", rows.text(1)},
                         {"title", rows.text(2)},
                         {"description", rows.text(3)},
                         {"open", rows.integer(4) != 0},
                         {"questions", form == forms.end() ? json::array() : form->second}});
  }
  return positions;
}

// Collects the answers and entries under each application's seq first, then reads the applications
// and attaches what was gathered.
json list_applications(Database& db) {
  // The members start as empty arrays, so an application without notes or messages is sent with []
  // and not with null.
  struct Parts {
    json answers = json::array(), notes = json::array(), audit = json::array(), messages = json::array();
  };
  std::map<std::int64_t, Parts> parts;
  auto answers = db.query("SELECT application_seq, label, value FROM recruitment_answers ORDER BY application_seq, place");
  while (answers.next()) parts[answers.integer(0)].answers.push_back({{"label", answers.text(1)}, {"value", answers.text(2)}});
  // Notes, audit lines and messages share one table. Ordering by its id returns each of the three
  // lists in the order of writing.
  auto entries = db.query("SELECT application_seq, kind, author, text FROM recruitment_entries ORDER BY id");
  while (entries.next()) {
    auto& of = parts[entries.integer(0)];
    const auto kind = entries.text(1);
    // Notes and audit lines are sent as bare text. A message is an object, since the reader needs
    // to know which side wrote it.
    if (kind == "note") of.notes.push_back(entries.text(3));
    else if (kind == "audit") of.audit.push_back(entries.text(3));
    else of.messages.push_back({{"author", entries.text(2)}, {"text", entries.text(3)}});
  }
  json applications = json::array();
  auto rows = db.query("SELECT a.seq, a.id, p.title, a.player, a.status, a.rating FROM recruitment_applications a "
                       "JOIN recruitment_positions p ON p.seq = a.position_seq ORDER BY a.submitted_at DESC, a.seq");
  while (rows.next()) {
    // Indexing creates an empty Parts for an application that had no answers or entries, which
    // supplies its empty lists.
    auto& of = parts[rows.integer(0)];
    applications.push_back({{"id", rows.text(1)},
                            {"title", rows.text(2)},
                            {"player", rows.text(3)},
                            {"status", rows.text(4)},
                            {"rating", rows.integer(5)},
                            {"answers", of.answers},
                            {"notes", of.notes},
                            {"audit", of.audit},
                            {"messages", of.messages}});
  }
  return applications;
}

ApiResponse read(RequestContext& ctx) {
  auto& db = ctx.services.db;
  return ApiResponse::of({{"positions", list_positions(db)}, {"applications", list_applications(db)}});
}

// One checked question of a form, held in memory until the whole form has passed and the
// transaction can begin.
struct Question {
  std::string id, label, kind, options;
  bool required;
};

// A question of the sent form; texts are kept as sent, blankness judged trimmed.
Question read_question(const json& sent) {
  if (!sent.is_object()) bad_request("Send each question as an object.");
  const BodyReader fields(sent);
  // The braces evaluate their members from left to right, so a question with several mistakes is
  // refused for its id first, then for its kind.
  Question question{uuid_member(fields, "question"),
                    fields.optional_text({"label", 500, {}, {}, false}).value_or(""),
                    fields.one_of("kind", question_kinds),
                    fields.optional_text({"options", 4000, {}, {}, false}).value_or(""),
                    fields.flag("required", true)};
  // A label of spaces alone is refused here, although the stored label keeps any spaces around its
  // text.
  if (trimmed(question.label).empty()) bad_request("Enter the text of every question.");
  // Only a choice question needs options. For the other kinds they are stored as sent, even when
  // empty.
  if (question.kind == "choice" && trimmed(question.options).empty()) {
    bad_request("List the options of every choice question, one a line.");
  }
  return question;
}

// Creates the position or overwrites the one with the same id. The whole form is checked before
// the transaction, so one bad question leaves the stored position and its old form as they were.
ApiResponse save_position(RequestContext& ctx) {
  const auto sent = ctx.body().find("position");
  if (sent == ctx.body().end() || !sent->is_object()) bad_request("Send the position as an object.");
  const BodyReader fields(*sent);
  const auto id = uuid_member(fields, "position");
  const auto title = fields.optional_text({"title", 200, {}, {}, false}).value_or("");
  if (trimmed(title).empty()) bad_request("Enter the title.");
  const auto description = fields.optional_text({"description", 4000, {}, {}, false}).value_or("");
  const bool open = fields.flag("open", false);
  const auto form = sent->find("questions");
  // An absent or null list counts as an empty form. On an existing position this removes its
  // questions, because the form is replaced as a whole; a caller that changes only the title must
  // send the questions again.
  if (form != sent->end() && !form->is_null() && !form->is_array()) bad_request("Send the questions as a list.");
  std::vector<Question> questions;
  if (form != sent->end() && form->is_array()) {
    // The size is checked before the loop, so an overlong list is refused without reading its
    // questions.
    if (form->size() > question_limit) bad_request("A form holds at most " + std::to_string(question_limit) + " questions.");
    for (const auto& question : *form) questions.push_back(read_question(question));
  }

  auto& db = ctx.services.db;
  const auto now = ctx.services.clock.now_ms();
  Transaction transaction(db);
  auto existing = db.query("SELECT seq FROM recruitment_positions WHERE id = ?", id);
  // Whether the id is already stored decides between insert and update, and later between the
  // answers 201 and 200.
  const bool created = !existing.next();
  std::int64_t seq = 0;
  if (created) {
    auto count = db.query("SELECT COUNT(*) FROM recruitment_positions");
    // The limit applies to new positions alone. With 200 stored, a further id is refused, but each
    // of the 200 can still be replaced.
    if (count.next() && count.integer(0) >= static_cast<std::int64_t>(position_limit)) {
      conflict("There are " + std::to_string(position_limit) + " positions already.");
    }
    db.query("INSERT INTO recruitment_positions (id, title, description, open, updated_at) VALUES (?, ?, ?, ?, ?)", id,
             title, description, open ? 1 : 0, now)
        .run();
    // Taken before the questions are inserted, since those inserts would change the last id.
    seq = db.last_insert_id();
  } else {
    // The row keeps its seq when it is replaced. Applications refer to the position by seq, so
    // they stay attached to it.
    seq = existing.integer(0);
    db.query("UPDATE recruitment_positions SET title = ?, description = ?, open = ?, updated_at = ? WHERE seq = ?",
             title, description, open ? 1 : 0, now, seq)
        .run();
    // The old questions go first, so that a form cut from five questions to three leaves no
    // remains at places 3 and 4.
    db.query("DELETE FROM recruitment_questions WHERE position_seq = ?", seq).run();
  }
  // The index in the sent list becomes the place, which list_positions sorts by; this is what
  // preserves the order of the form.
  for (std::size_t place = 0; place < questions.size(); ++place) {
    const auto& question = questions[place];
    db.query("INSERT INTO recruitment_questions (position_seq, place, id, label, kind, required, options) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             seq, static_cast<std::int64_t>(place), question.id, question.label, question.kind,
             question.required ? 1 : 0, question.options)
        .run();
  }
  // The position and its questions become visible together, so a reader does not meet a position
  // with half of its form.
  transaction.commit();
  return ApiResponse::of({{"id", id}, {"created", created}}, created ? http::status::created : http::status::ok);
}

// What a review change needs of an application: the key for its writes and the present values to
// compare with and to name in the audit line.
struct Application {
  std::int64_t seq;
  std::string status;
  std::int64_t rating;
};

// Looks up the application by its public id and returns the inner seq that the other tables use.
// The review handlers call it inside their transaction, so the old value they compare and log
// belongs to the same unit of work as the change.
Application find_application(Database& db, const BodyReader& fields) {
  const auto id = fields.text({"id", 64, "Name the application by its id."});
  auto row = db.query("SELECT seq, status, rating FROM recruitment_applications WHERE id = ?", id);
  if (!row.next()) not_found("No application has this id.");
  return {row.integer(0), row.text(1), row.integer(2)};
}

// Adds one row to the table that list_applications sorts into notes, audit lines and messages by
// kind. The caller is stored as the author.
void add_entry(RequestContext& ctx, std::int64_t application, std::string_view kind, const std::string& text) {
  ctx.services.db
      .query("INSERT INTO recruitment_entries (application_seq, kind, author, text, created_at) VALUES (?, ?, ?, ?, ?)",
             application, kind, ctx.caller().username, text, ctx.services.clock.now_ms())
      .run();
}

// The line is composed with its time and user name when it is written, because list_applications
// later sends the text alone.
void audit(RequestContext& ctx, std::int64_t application, const std::string& what) {
  add_entry(ctx, application, "audit", history_line(ctx.services.clock.now_ms(), ctx.caller().username, what));
}

// Any of the six statuses may follow any other; no order between them is enforced.
ApiResponse set_status(RequestContext& ctx) {
  const BodyReader fields(ctx.body());
  const auto status = fields.one_of("status", application_statuses);
  Transaction transaction(ctx.services.db);
  const auto application = find_application(ctx.services.db, fields);
  // Sending the present status again succeeds but writes neither a change nor an audit line, so a
  // repeated request leaves no false history.
  if (application.status != status) {
    ctx.services.db.query("UPDATE recruitment_applications SET status = ? WHERE seq = ?", status, application.seq).run();
    // The old status comes from the copy read before the update, giving for instance "changed the
    // status from Interview to Accepted".
    audit(ctx, application.seq, "changed the status from " + application.status + " to " + status);
  }
  transaction.commit();
  return ApiResponse::of({{"status", status}});
}

// Works like set_status, with a whole number from 0 to 5, and skips the write and the audit line
// when the rating stays the same.
ApiResponse set_rating(RequestContext& ctx) {
  const BodyReader fields(ctx.body());
  const auto rating = fields.whole_number("rating", 0, 5);
  Transaction transaction(ctx.services.db);
  const auto application = find_application(ctx.services.db, fields);
  if (application.rating != rating) {
    ctx.services.db.query("UPDATE recruitment_applications SET rating = ? WHERE seq = ?", rating, application.seq).run();
    audit(ctx, application.seq,
          "changed the rating from " + std::to_string(application.rating) + " to " + std::to_string(rating));
  }
  transaction.commit();
  return ApiResponse::of({{"rating", rating}});
}

// "note" and "message": a text of at most 2 000 characters, trimmed, added to the application.
Handler add_text(std::string_view kind, std::string_view audited) {
  // The handler copies the two views but not the characters behind them, so the strings must live
  // as long as the route. The literals passed in register_recruitment do.
  return [kind, audited](RequestContext& ctx) {
    const BodyReader fields(ctx.body());
    const auto text = fields.text({"text", 2000});
    Transaction transaction(ctx.services.db);
    const auto application = find_application(ctx.services.db, fields);
    // The entry and its audit line are committed together. The audit line says only that something
    // was added and does not repeat the text.
    add_entry(ctx, application.seq, kind, text);
    audit(ctx, application.seq, std::string(audited));
    transaction.commit();
    return ApiResponse::of({{"added", kind}}, http::status::created);
  };
}

// The changes share path, verb and permission; the action alone tells the router which handler is
// meant.
void add_change(Router& router, std::string_view action, Handler handler) {
  Route route{http::verb::post, std::string(path), Require::staff(permission::recruitment_manage), std::move(handler)};
  route.action = std::string(action);
  router.add(std::move(route));
}

}  // namespace

// The note and message actions come from one factory; its first argument becomes the stored kind,
// which list_applications tests by the same words.
void register_recruitment(Router& router) {
  router.add({http::verb::get, std::string(path), Require::staff(permission::recruitment_manage), read});
  add_change(router, "position", save_position);
  add_change(router, "status", set_status);
  add_change(router, "rating", set_rating);
  add_change(router, "note", add_text("note", "added a note"));
  add_change(router, "message", add_text("message", "wrote to the applicant"));
}

}  // namespace tessaron
