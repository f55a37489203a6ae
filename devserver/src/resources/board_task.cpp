/*
 * Turns a sent JSON record into a checked BoardTask, words the difference between two tasks as one
 * clause, and puts a time and a name before such a clause to form a history line. Nothing here
 * reads or writes the database; the caller loads the earlier task and stores the results.
 */
#include "board_task.hpp"

#include <chrono>
#include <regex>
#include <vector>

#include "body.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

// The pattern fixes the number of digits, so std::stoi cannot overflow; ok() then rejects days
// that do not exist. 2024-02-29 passes, 2026-02-30 does not.
bool is_calendar_date(const std::string& text) {
  static const std::regex form("(\\d{4})-(\\d{2})-(\\d{2})");
  std::smatch parts;
  if (!std::regex_match(text, parts, form)) return false;
  const std::chrono::year_month_day date{std::chrono::year(std::stoi(parts[1])),
                                         std::chrono::month(static_cast<unsigned>(std::stoi(parts[2]))),
                                         std::chrono::day(static_cast<unsigned>(std::stoi(parts[3])))};
  return date.ok();
}

std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

}  // namespace

BoardTask read_board_task(const json& sent) {
  const BodyReader fields(sent);
  // Texts are kept as they came; only the title's blankness is judged trimmed.
  const auto optional = [&](std::string_view name, std::size_t limit) {
    // A missing field becomes an empty text, so a missing title is caught by the blank check
    // below. The final false turns trimming off.
    return fields.optional_text({name, limit, {}, {}, false}).value_or("");
  };
  // The values must stand in the order of BoardTask's members; four neighbouring strings swapped
  // here would still compile.
  BoardTask task{optional("title", 200), optional("description", 4000), optional("assignee", 100),
                 optional("due", 10), fields.one_of("priority", board_priorities),
                 fields.one_of("stage", board_stages)};
  if (trimmed(task.title).empty()) bad_request("Enter the title.");
  if (!task.due.empty() && !is_calendar_date(task.due)) bad_request("The due date must be a date as year-month-day.");
  return task;
}

// Compares field by field in a fixed order. Clearing the due date and moving the task gives
// "removed the due date, moved it from Backlog to Review".
std::string board_task_changes(const BoardTask& before, const BoardTask& after) {
  std::vector<std::string> changes;
  if (before.title != after.title) changes.push_back("renamed it to " + quoted(after.title));
  if (before.description != after.description) changes.push_back("changed the description");
  if (before.assignee != after.assignee) {
    changes.push_back(after.assignee.empty() ? "unassigned it" : "assigned it to " + after.assignee);
  }
  if (before.due != after.due) {
    changes.push_back(after.due.empty() ? "removed the due date" : "set the due date to " + after.due);
  }
  if (before.priority != after.priority) {
    changes.push_back("changed the priority from " + before.priority + " to " + after.priority);
  }
  if (before.stage != after.stage) changes.push_back("moved it from " + before.stage + " to " + after.stage);

  std::string clause;
  for (const auto& change : changes) clause += (clause.empty() ? "" : ", ") + change;
  return clause;
}

std::string history_line(std::int64_t unix_ms, std::string_view who, std::string_view what) {
  // "2026-05-01T12:00:00.000Z" → "2026-05-01 12:00 UTC"
  const auto iso = iso_time(unix_ms);
  // Cuts by position: characters 0 to 9 are the date and 11 to 15 the hour and minute, so iso_time
  // must keep its fixed width.
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC \u00b7 " + std::string(who) + " " + std::string(what);
}

}  // namespace tessaron
