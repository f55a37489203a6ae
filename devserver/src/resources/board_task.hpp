#pragma once
// A board task's fields as the server checks and stores them, and the words
// its history records. boards.cpp and the boards' seed share them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "api_types.hpp"

namespace tessaron {

// The columns from left to right.
inline constexpr std::array<std::string_view, 5> board_stages = {"Backlog", "To do", "In progress", "Review", "Done"};
inline constexpr std::array<std::string_view, 4> board_priorities = {"Low", "Normal", "High", "Urgent"};

struct BoardTask {
  std::string title;  // kept as sent, surrounding spaces too
  std::string description;
  std::string assignee;
  std::string due;  // year-month-day, or empty
  std::string priority;
  std::string stage;
};

// The task's fields from a sent task record; 400 with a sentence for a blank
// title, an overlong text, a due date that is not a date, or an unknown
// priority or stage. Its `id` and `history` are not read here.
BoardTask read_board_task(const json& sent);

// What a save changed, as one clause for the history ("moved it from Backlog
// to Review, changed the priority from Normal to High"); empty when nothing did.
std::string board_task_changes(const BoardTask& before, const BoardTask& after);

// "2026-05-01 12:00 UTC · admin moved it from Backlog to Review"
std::string history_line(std::int64_t unix_ms, std::string_view who, std::string_view what);

}  // namespace tessaron
