// A board with a few tasks in every column, each created by a staff member
// some days ago and some moved on since, as the history tells.
#include "database.hpp"
#include "resources/board_task.hpp"
#include "seeding.hpp"

namespace tessaron {

// Writes each task in its final stage and then rebuilds the history that led there: one line for a
// task that never moved, two for one that did.
void seed_boards(SeedContext& seed) {
  struct TaskSeed {
    BoardTask task;
    std::string_view author;
    std::int64_t days_ago;
    std::string_view moved_from;  // empty: created in its stage
  };
  const TaskSeed tasks[] = {
      {{"Spawn rework for the 1.21 update", "New spawn island with portals to every game mode.", "moderator", "",
        "Normal", "Backlog"}, "admin", 9, ""},
      {{"Anti-cheat thresholds for BedWars", "Too many false positives on speed checks since the last patch.", "", "",
        "High", "Backlog"}, "moderator", 4, ""},
      {{"Translate the rules into Spanish", "", "support", "", "Low", "To do"}, "admin", 6, ""},
      {{"Winter event rewards", "Cosmetics, crates and the event map's final boss.", "admin", "2027-01-15",
        "Urgent", "In progress"}, "admin", 12, "To do"},
      {{"Database backup rotation", "Keep 14 daily and 8 weekly backups of the survival world.", "admin", "",
        "High", "In progress"}, "admin", 3, ""},
      {{"Ticket macros for refund requests", "Three answers: accepted, refused, needs proof.", "support",
        "2027-01-05", "Normal", "Review"}, "moderator", 5, "In progress"},
      {{"Discord link for new players", "", "moderator", "", "Low", "Done"}, "moderator", 20, "Review"},
      {{"Ban appeal form", "Form fields and the auto-reply.", "support", "", "Normal", "Done"}, "admin", 15, "Review"},
  };
  for (const auto& entry : tasks) {
    const auto& task = entry.task;
    const std::int64_t created = seed.now_ms - entry.days_ago * seed_day;
    // The creation line has to name the stage the task started in, not the one it is in now.
    const std::string first_stage = entry.moved_from.empty() ? task.stage : std::string(entry.moved_from);
    seed.db
        .query("INSERT INTO board_tasks (id, title, description, assignee, due, priority, stage, created_at, "
               "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               seed.random.uuid(), task.title, task.description, task.assignee, task.due, task.priority, task.stage,
               created, created)
        .run();
    // Read before any history line is inserted, since those inserts change the last id. History
    // rows refer to this number, not to the uuid stored as the task's id.
    const auto seq = seed.db.last_insert_id();
    // The same time goes into the text of the line and into created_at, so the two agree.
    const auto add_line = [&](std::int64_t at, const std::string& what) {
      seed.db
          .query("INSERT INTO board_task_history (task_seq, line, created_at) VALUES (?, ?, ?)", seq,
                 history_line(at, entry.author, what), at)
          .run();
    };
    add_line(created, "created the task in " + first_stage);
    // The move is dated one day after creation, so a moved task needs a days_ago above 1 to keep
    // it in the past. "Winter event rewards" is created in To do 12 days ago and moved to In
    // progress 11 days ago.
    if (!entry.moved_from.empty()) add_line(created + seed_day, "moved it from " + first_stage + " to " + task.stage);
  }
}

}  // namespace tessaron
