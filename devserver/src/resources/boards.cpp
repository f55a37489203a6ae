// The task boards: GET /workflow/boards lists every task with its history;
// POST /workflow/boards with the action "task" creates or replaces a task by
// its id, "delete" removes one. The server keeps each task's history: every
// change appends one line saying when, who and what.
#include <map>
#include <optional>

#include "body.hpp"
#include "board_task.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

constexpr std::string_view path = "/workflow/boards";
constexpr std::size_t task_limit = 1000;

// Reads the history lines first and groups them by task_seq, so the whole board takes two queries
// instead of one more per task.
json list_tasks(Database& db) {
  // A new key starts as a null value, which the first push_back turns into an array.
  std::map<std::int64_t, json> histories;
  auto lines = db.query("SELECT task_seq, line FROM board_task_history ORDER BY task_seq, id");
  while (lines.next()) histories[lines.integer(0)].push_back(lines.text(1));

  json tasks = json::array();
  auto rows = db.query("SELECT seq, id, title, description, assignee, due, priority, stage FROM board_tasks ORDER BY seq");
  while (rows.next()) {
    const auto history = histories.find(rows.integer(0));
    // A task without history lines gets an empty array, so clients find a list here in either
    // case.
    tasks.push_back({{"id", rows.text(1)},
                     {"title", rows.text(2)},
                     {"description", rows.text(3)},
                     {"assignee", rows.text(4)},
                     {"due", rows.text(5)},
                     {"priority", rows.text(6)},
                     {"stage", rows.text(7)},
                     {"history", history == histories.end() ? json::array() : history->second}});
  }
  return tasks;
}

ApiResponse list(RequestContext& ctx) { return ApiResponse::of({{"tasks", list_tasks(ctx.services.db)}}); }

std::string task_id(const BodyReader& body) { return body.uuid("id", "Name the task by its id.", "The id must be a UUID."); }

// The seq is the key that history rows and updates use, while the UUID is what clients send.
struct StoredTask {
  std::int64_t seq;
  BoardTask task;
};

std::optional<StoredTask> stored_task(Database& db, const std::string& id) {
  auto row = db.query("SELECT seq, title, description, assignee, due, priority, stage FROM board_tasks WHERE id = ?", id);
  if (!row.next()) return std::nullopt;
  return StoredTask{row.integer(0), {row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.text(6)}};
}

// Opens no transaction of its own; save_task calls it inside one, so that a task and its line are
// stored together. The same time goes into the text and into created_at.
void append_history(Database& db, std::int64_t seq, std::int64_t now, const std::string& who, const std::string& what) {
  db.query("INSERT INTO board_task_history (task_seq, line, created_at) VALUES (?, ?, ?)", seq,
           history_line(now, who, what), now)
      .run();
}

// Everything about the request is checked before the transaction starts; whether the id is already
// stored then decides between insert and update.
ApiResponse save_task(RequestContext& ctx) {
  const json& body = ctx.body();
  const auto id = task_id(BodyReader(body));
  const auto sent = body.find("task");
  if (sent == body.end() || !sent->is_object()) bad_request("Send the task as an object.");
  // An absent id reads as null, which equals no string, so it is refused like a different one.
  if (sent->value("id", json()) != json(id)) bad_request("The task's id must be the id it is saved under.");
  const BoardTask task = read_board_task(*sent);

  auto& db = ctx.services.db;
  const auto now = ctx.services.clock.now_ms();
  const auto& who = ctx.caller().username;
  // Covers the reading as well as the writing, so the comparison and the count hold for the rows
  // being changed. A refusal below leaves without commit.
  Transaction transaction(db);
  const auto before = stored_task(db, id);
  if (!before) {
    auto count = db.query("SELECT COUNT(*) FROM board_tasks");
    // The limit concerns new tasks alone: with 999 stored one more is accepted, with 1000 it is
    // refused, and existing tasks can still be edited on a full board.
    if (count.next() && count.integer(0) >= static_cast<std::int64_t>(task_limit)) {
      conflict("The board holds " + std::to_string(task_limit) + " tasks; delete some first.");
    }
    db.query("INSERT INTO board_tasks (id, title, description, assignee, due, priority, stage, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
             id, task.title, task.description, task.assignee, task.due, task.priority, task.stage, now, now)
        .run();
    // The new row's seq is read before append_history runs its own insert, which would replace the
    // last insert id.
    append_history(db, db.last_insert_id(), now, who, "created the task in " + task.stage);
  } else {
    const auto changes = board_task_changes(before->task, task);
    // Saving an unchanged task writes nothing: updated_at stays, no line is added, and the answer
    // is still 200.
    if (!changes.empty()) {
      db.query("UPDATE board_tasks SET title = ?, description = ?, assignee = ?, due = ?, priority = ?, stage = ?, "
               "updated_at = ? WHERE seq = ?",
               task.title, task.description, task.assignee, task.due, task.priority, task.stage, now, before->seq)
          .run();
      append_history(db, before->seq, now, who, changes);
    }
  }
  transaction.commit();
  // Whether a task was found beforehand decides both the created flag and the status, 201 for a
  // new task and 200 for a stored one.
  return ApiResponse::of({{"id", id}, {"created", !before.has_value()}},
                         before ? http::status::ok : http::status::created);
}

ApiResponse delete_task(RequestContext& ctx) {
  const auto id = task_id(BodyReader(ctx.body()));
  auto& db = ctx.services.db;
  db.query("DELETE FROM board_tasks WHERE id = ?", id).run();
  // Reads the count of the delete just run, so no other statement may come between the two.
  if (db.changes() == 0) not_found("No task has this id.");
  return ApiResponse::of({{"deleted", id}});
}

}  // namespace

void register_boards(Router& router) {
  router.add({http::verb::get, std::string(path), Require::staff(permission::boards_read), list});
  // Saving and deleting share method and path; the action set on the route tells them apart.
  Route save{http::verb::post, std::string(path), Require::staff(permission::boards_manage), save_task};
  save.action = "task";
  router.add(std::move(save));
  Route remove{http::verb::post, std::string(path), Require::staff(permission::boards_manage), delete_task};
  remove.action = "delete";
  router.add(std::move(remove));
}

}  // namespace tessaron
