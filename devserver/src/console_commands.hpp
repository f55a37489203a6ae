#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

// The commands written to an instance's standard input and what became of
// each: pending until the process answers with a line of output (or a second
// has passed without one), then sent; failed when the process answers that
// it does not know the command, or ends first.
class ConsoleCommands {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Status { pending, sent, failed };
  static constexpr std::chrono::milliseconds answer_wait{1'000};
  static constexpr std::size_t capacity = 200;

  // A command just written; its id.
  std::string add(Clock::time_point now) {
    commands_.push_back({std::to_string(next_id_++), now, Status::pending});
    if (commands_.size() > capacity) commands_.pop_front();
    return commands_.back().id;
  }
  // A console line of the process: the answer of every command still pending.
  void saw_output(std::string_view line, Clock::time_point now) {
    expire(now);
    const bool refused = line.find("]: Unknown or incomplete command") != std::string_view::npos;
    settle(refused ? Status::failed : Status::sent);
  }
  void process_gone(Clock::time_point now) {
    expire(now);
    settle(Status::failed);
  }

  // The status of command `id`; none for an id never given (or long gone).
  std::optional<Status> status(std::string_view id, Clock::time_point now) {
    expire(now);
    for (const auto& command : commands_) {
      if (command.id == id) return command.status;
    }
    return std::nullopt;
  }

 private:
  struct Command {
    std::string id;
    Clock::time_point written_at;
    Status status;
  };
  // A second without an answer: the process took the command without a word.
  void expire(Clock::time_point now) {
    for (auto& command : commands_) {
      if (command.status == Status::pending && now - command.written_at >= answer_wait) command.status = Status::sent;
    }
  }
  void settle(Status status) {
    for (auto& command : commands_) {
      if (command.status == Status::pending) command.status = status;
    }
  }

  std::deque<Command> commands_;
  std::uint64_t next_id_ = 1;
};

}  // namespace tessaron
