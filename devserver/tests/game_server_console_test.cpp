// /staff/game/servers/:key/console on instances that really run: windows of
// the process's output, a new stream at every start, commands on its
// standard input, and who may read or send.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// Without /api/v1, as the server's get and post take their paths.
const std::string console_path = "/staff/game/servers/auth-gate/console";

// An empty query reads the latest window. The status is not looked at, so a refusal comes back as
// its error body.
json console_read(TestServer& server, const std::string& token, const std::string& query = "") {
  return server.get(console_path + query, token).body_json();
}

// Turns a window already read into a cursor: with side "after", field "end", stream s and an end
// of 120 it gives ?stream=s&after=120. The stream must be a string, since get throws on the null
// of an instance that never started.
std::string query_of(const json& window, const char* side, const char* field) {
  return "?stream=" + window["stream"].get<std::string>() + "&" + side + "=" +
         std::to_string(window[field].get<std::uint64_t>());
}

// Waits until the console connects and can take commands; the last window read comes back.
json running_console(TestServer& server, const std::string& token) {
  json window;
  // The default of false lets an answer without canSend count as not ready. When the 15 seconds
  // run out, the last window is returned all the same, so a caller that builds on it has to check
  // it first.
  wait_until([&] { return (window = console_read(server, token)).value("canSend", false); }, std::chrono::seconds(15));
  return window;
}

// Polls the latest window only, so text that later output has already pushed out of it is not
// found.
bool output_contains(TestServer& server, const std::string& token, const std::string& text) {
  return wait_until([&] {
    return console_read(server, token)["output"].get<std::string>().find(text) != std::string::npos;
  });
}

TEST(GameServerConsole, ReadsWindowsOfWholeLinesAfterAndBeforeAPosition) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto first = running_console(server, admin);
  ASSERT_TRUE(first.value("canSend", false)) << first;
  EXPECT_TRUE(first["connected"].get<bool>());
  // Nothing has been dropped yet, so the stream is still held from its first byte.
  EXPECT_EQ(first["oldest"], 0);
  const auto output = first["output"].get<std::string>();
  EXPECT_EQ(first["end"].get<std::uint64_t>() - first["start"].get<std::uint64_t>(), output.size()) << "positions in bytes";
  EXPECT_EQ(output.back(), '\n');
  EXPECT_NE(output.find("Done ("), std::string::npos);

  // Well over one window: 4 000 lines of some 50 bytes.
  ASSERT_EQ(server.call(verb::post, "/__test/game-servers/auth-gate", json{{"action", "burst"}, {"lines", 4000}}).status,
            204u);
  json next;
  ASSERT_TRUE(wait_until([&] {
    next = console_read(server, admin, query_of(first, "after", "end"));
    return next["output"].get<std::string>().find("Burst line 1000 of 4000") != std::string::npos;
  }));
  EXPECT_EQ(next["start"], first["end"]) << "after continues where the last read ended";
  EXPECT_LE(next["output"].get<std::string>().size(), 64u * 1024);
  // Read before the burst is known to be over. Output that arrives afterwards must not shift what
  // lies before this window, which is why the wait for the last line comes between the two reads.
  const auto latest = console_read(server, admin);
  ASSERT_TRUE(output_contains(server, admin, "Burst line 4000 of 4000"));

  const auto earlier = console_read(server, admin, query_of(latest, "before", "start"));
  EXPECT_EQ(earlier["end"], latest["start"]) << "before ends where the held window starts";
  const auto text = earlier["output"].get<std::string>();
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 64u * 1024);
  EXPECT_EQ(text.back(), '\n');
  // rfind from position 0 can match only at the very beginning, so a window cut in the middle of a
  // line would fail.
  EXPECT_EQ(text.rfind("[", 0), 0u) << "begins at a line's start";

  // A position that is not a number is refused, not read as zero.
  EXPECT_EQ(server.get(console_path + "?stream=x&after=ten", admin).status, 400u);
  EXPECT_EQ(server.get(console_path + "?after=10", admin).status, 400u) << "a position needs its stream";
}

TEST(GameServerConsole, ARestartBringsANewStreamAndAnOldCursorReadsTheNewOutput) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto before = running_console(server, admin);
  // query_of needs a stream name further down, and a wait that ran out may have left null here.
  ASSERT_TRUE(before["stream"].is_string());
  ASSERT_EQ(server.call(verb::post, "/__test/game-servers/auth-gate", json{{"action", "crash"}}).status, 204u);
  json crashed;
  // The crash is noticed only some time after the request is answered, so the read is repeated
  // until the connection is gone.
  ASSERT_TRUE(wait_until([&] { return !(crashed = console_read(server, admin))["connected"].get<bool>(); }));
  EXPECT_FALSE(crashed["canSend"].get<bool>());
  EXPECT_EQ(crashed["stream"], before["stream"]) << "the output of the ended process stays readable";
  EXPECT_NE(crashed["output"].get<std::string>().find("simulated crash"), std::string::npos);

  // 202 only accepts the start; running_console then waits for the new process.
  ASSERT_EQ(server.post("/staff/game/servers/auth-gate/actions", {{"action", "start"}}, admin).status, 202u);
  const auto after = running_console(server, admin);
  ASSERT_TRUE(after["stream"].is_string());
  EXPECT_NE(after["stream"], before["stream"]);
  // The end of the old window means nothing in the new stream. The position is dropped and the
  // answer starts at 0, because the new output still fits in one window.
  const auto old_cursor = console_read(server, admin, query_of(before, "after", "end"));
  EXPECT_EQ(old_cursor["stream"], after["stream"]) << "an old stream gets the new one's latest output";
  EXPECT_EQ(old_cursor["start"], 0);
  // In this direction there is no falling back to the latest output: the answer is empty.
  const auto old_before = console_read(server, admin, query_of(before, "before", "end"));
  EXPECT_EQ(old_before["output"], "") << "nothing before a position of another stream";
}

TEST(GameServerConsole, PastTheRetentionCapTheOldestPositionMovesOn) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto first = running_console(server, admin);
  // 100 000 lines of some 50 bytes: above the 4 MiB that an instance retains.
  ASSERT_EQ(server.call(verb::post, "/__test/game-servers/auth-gate", json{{"action", "burst"}, {"lines", 100000}}).status,
            204u);
  json latest;
  ASSERT_TRUE(wait_until([&] {
    latest = console_read(server, admin);
    return latest["output"].get<std::string>().find("Burst line 100000 of 100000") != std::string::npos;
  }, std::chrono::seconds(30)));
  const auto oldest = latest["oldest"].get<std::uint64_t>();
  EXPECT_GT(oldest, 0u);
  // The cap is 4 194 304 bytes and the burst about 5 000 000, so some 800 000 bytes at the front
  // must have gone.
  EXPECT_LE(latest["end"].get<std::uint64_t>() - oldest, 4u * 1024 * 1024);
  // This cursor dates from before the burst, and what followed it has been dropped by now.
  const auto gap = console_read(server, admin, query_of(first, "after", "end"));
  EXPECT_EQ(gap["start"].get<std::uint64_t>(), oldest) << "a cursor behind the oldest reads from the oldest";
}

TEST(GameServerConsole, CommandsReachTheProcessAndTheirAnswerSettlesThem) {
  TestServer server;
  const auto admin = server.login("admin");
  running_console(server, admin);
  const auto sent = server.post(console_path + "/commands", {{"command", "say hello from the test"}}, admin);
  ASSERT_EQ(sent.status, 202u) << sent.body;
  const auto id = sent.body_json()["id"].get<std::string>();
  EXPECT_TRUE(output_contains(server, admin, "[Server] hello from the test"));
  // The command was accepted and no error came back, so its status stays at sent.
  EXPECT_EQ(server.get(console_path + "/commands/" + id, admin).body_json()["status"], "sent");

  const auto unknown = server.post(console_path + "/commands", {{"command", "summon-dragon"}}, admin);
  ASSERT_EQ(unknown.status, 202u);
  // The failure is known only from what the process prints, so this output has to be waited for
  // before the status is read.
  ASSERT_TRUE(output_contains(server, admin, "summon-dragon<--[HERE]"));
  EXPECT_EQ(server.get(console_path + "/commands/" + unknown.body_json()["id"].get<std::string>(), admin).body_json()["status"],
            "failed");
  EXPECT_EQ(server.get(console_path + "/commands/404", admin).status, 404u);

  // The command is json and not a string, so that the number 42 can be sent as well.
  struct Refusal {
    json command;
    const char* sentence;
  };
  // A carriage return counts as a line break just like a newline. "say " and 247 letters make 251
  // characters, one above the limit, while the 246 letters sent after the loop make exactly 250.
  for (const auto& [command, sentence] : std::vector<Refusal>{
           {"say one\nstop", "A command is one line."},
           {"say one\rstop", "A command is one line."},
           {"say " + std::string(247, 'x'), "A command may have at most 250 characters."},
           {"   ", "Enter a command."},
           {42, "Enter a command."},
       }) {
    const auto refused = server.post(console_path + "/commands", {{"command", command}}, admin);
    EXPECT_EQ(refused.status, 400u) << command;
    EXPECT_EQ(refused.body_json().value("error", ""), sentence) << command;
  }
  EXPECT_EQ(server.post(console_path + "/commands", {{"command", "say " + std::string(246, 'x')}}, admin).status, 202u)
      << "250 characters are one command";
  // This instance is never started in the test, so there is no process to write to.
  EXPECT_EQ(server.post("/staff/game/servers/lobby-events/console/commands", {{"command", "list"}}, admin).status, 409u)
      << "a stopped instance takes no command";
}

TEST(GameServerConsole, ReadingNeedsLogsReadAndSendingServersManage) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto moderator = server.login("moderator");
  const auto support = server.login("support");
  running_console(server, admin);
  EXPECT_EQ(server.get(console_path, moderator).status, 200u);
  EXPECT_EQ(server.post(console_path + "/commands", {{"command", "list"}}, moderator).status, 403u);
  // Asking after a command needs the right to send one: a moderator, who may read the output, is
  // refused.
  EXPECT_EQ(server.get(console_path + "/commands/1", moderator).status, 403u);
  EXPECT_EQ(server.get(console_path, support).status, 403u);
  // An empty token counts as not signed in, hence 401 where a known user without the permission
  // gets 403.
  EXPECT_EQ(server.get(console_path, "").status, 401u);
  EXPECT_EQ(server.get("/staff/game/servers/nowhere/console", admin).status, 404u);
  // A known instance without any output is no error: the window comes back with a null stream,
  // unlike the 404 for an unknown key.
  const auto never_started = server.get("/staff/game/servers/lobby-events/console", admin).body_json();
  EXPECT_TRUE(never_started["stream"].is_null()) << never_started;
  EXPECT_FALSE(never_started["connected"].get<bool>());
}

}  // namespace
}  // namespace tessaron::testing
