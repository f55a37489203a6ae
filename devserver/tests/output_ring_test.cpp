// The console's output buffer: byte positions stay absolute while old lines
// go, and every window holds whole lines.
#include <gtest/gtest.h>

#include "console_commands.hpp"
#include "output_ring.hpp"

namespace tessaron {
namespace {

// "aaa\n" at 0, "bb\n" at 4, "c\n" at 7, "dddd\n" at 9; end 14.
OutputRing four_lines(std::size_t capacity = 1024) {
  OutputRing ring(capacity);
  for (const char* line : {"aaa", "bb", "c", "dddd"}) ring.append(line);
  return ring;
}

struct Read {
  const char* name;
  bool after;
  std::uint64_t position;
  std::size_t limit;
  std::uint64_t start, end;
  const char* text;
};

TEST(OutputRing, ReadsWholeLinesAfterAndBeforeAPosition) {
  const auto ring = four_lines();
  ASSERT_EQ(ring.end(), 14u);
  for (const auto& read : std::vector<Read>{
           {"after the start", true, 0, 100, 0, 14, "aaa\nbb\nc\ndddd\n"},
           {"after a line's start", true, 4, 100, 4, 14, "bb\nc\ndddd\n"},
           {"after the end", true, 14, 100, 14, 14, ""},
           {"after beyond the end", true, 99, 100, 14, 14, ""},
           {"after mid-line moves on to the next line", true, 5, 100, 7, 14, "c\ndddd\n"},
           {"after, cut back to a line's end", true, 0, 8, 0, 7, "aaa\nbb\n"},
           {"after, one line longer than the window", true, 9, 2, 9, 14, "dddd\n"},
           {"before the end", false, 14, 100, 0, 14, "aaa\nbb\nc\ndddd\n"},
           {"before, cut forward to a line's start", false, 14, 8, 7, 14, "c\ndddd\n"},
           {"before a line's start", false, 7, 100, 0, 7, "aaa\nbb\n"},
           {"before mid-line cuts back to its start", false, 8, 100, 0, 7, "aaa\nbb\n"},
           {"before the start", false, 0, 100, 0, 0, ""},
           {"before, one line longer than the window", false, 4, 2, 0, 4, "aaa\n"},
       }) {
    const auto window = read.after ? ring.after(read.position, read.limit) : ring.before(read.position, read.limit);
    EXPECT_EQ(window.start, read.start) << read.name;
    EXPECT_EQ(window.end, read.end) << read.name;
    EXPECT_EQ(window.text, read.text) << read.name;
  }
  EXPECT_EQ(ring.latest(6).text, "dddd\n");
  EXPECT_EQ(ring.last(2), (std::vector<std::string>{"c", "dddd"}));
  EXPECT_EQ(ring.last(10).size(), 4u);
}

TEST(OutputRing, PastItsCapacityDropsTheOldestWholeLinesAndKeepsThePositions) {
  OutputRing ring(16);
  for (const char* line : {"aaa", "bb", "c", "dddd"}) ring.append(line);
  EXPECT_EQ(ring.oldest(), 0u) << "14 bytes fit";
  ring.append("eeeee");  // 20 bytes: down to at most 14, from a line's start
  EXPECT_EQ(ring.oldest(), 7u);
  EXPECT_EQ(ring.end(), 20u);
  EXPECT_EQ(ring.after(0, 100).start, 7u) << "a position before the oldest reads from the oldest";
  EXPECT_EQ(ring.after(0, 100).text, "c\ndddd\neeeee\n");
  EXPECT_EQ(ring.before(9, 100).text, "c\n");
  EXPECT_EQ(ring.before(7, 100).text, "") << "nothing before the oldest";
  EXPECT_EQ(ring.after(14, 100).text, "eeeee\n");
}

TEST(ConsoleCommands, PendingUntilAnsweredOrASecondPassesFailedWhenRefusedOrTheProcessGoes) {
  using namespace std::chrono_literals;
  const auto t0 = ConsoleCommands::Clock::time_point{};
  ConsoleCommands commands;
  const auto answered = commands.add(t0);
  EXPECT_EQ(commands.status(answered, t0 + 999ms), ConsoleCommands::Status::pending);
  commands.saw_output("[10:00:00] [Server thread/INFO]: [Server] hello", t0 + 999ms);
  EXPECT_EQ(commands.status(answered, t0 + 999ms), ConsoleCommands::Status::sent);

  const auto refused = commands.add(t0 + 2s);
  commands.saw_output("[10:00:02] [Server thread/INFO]: Unknown or incomplete command, see below for error", t0 + 2s);
  EXPECT_EQ(commands.status(refused, t0 + 2s), ConsoleCommands::Status::failed);
  EXPECT_EQ(commands.status(answered, t0 + 2s), ConsoleCommands::Status::sent) << "an answered command stays sent";

  const auto silent = commands.add(t0 + 3s);
  EXPECT_EQ(commands.status(silent, t0 + 4s), ConsoleCommands::Status::sent) << "a second without a word";
  const auto orphaned = commands.add(t0 + 5s);
  commands.process_gone(t0 + 5s);
  EXPECT_EQ(commands.status(orphaned, t0 + 5s), ConsoleCommands::Status::failed);
  EXPECT_EQ(commands.status(silent, t0 + 5s), ConsoleCommands::Status::sent);
  EXPECT_EQ(commands.status("99", t0 + 5s), std::nullopt);
}

}  // namespace
}  // namespace tessaron
