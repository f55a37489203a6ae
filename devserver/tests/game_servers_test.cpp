// /staff/game/servers on instances that really run: creation, lifecycle,
// crashes, permissions and the launch command's arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace fs = std::filesystem;

// The status is not checked. For an unknown key this gives the error body, which has no lifecycle
// and so never satisfies lifecycle_is.
json record_of(TestServer& server, const std::string& token, const std::string& key) {
  return server.get("/staff/game/servers/" + key, token).body_json();
}

// Waits until the instance's record satisfies `wanted`; the last record read comes back in `last`.
bool reaches(TestServer& server, const std::string& token, const std::string& key,
             const std::function<bool(const json&)>& wanted, json* last = nullptr,
             std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  json seen;
  // The record is stored before it is judged, so after a timeout the caller still gets the last
  // one read and can print it.
  const bool reached = wait_until([&] { return wanted(seen = record_of(server, token, key)); }, timeout);
  if (last) *last = seen;
  return reached;
}

// Makes a condition for reaches. The name is captured by value, because the returned lambda
// outlives the parameter.
auto lifecycle_is(std::string lifecycle) {
  return [lifecycle](const json& record) { return record.value("lifecycle", "") == lifecycle; };
}

// A 202 means only that the action was accepted. How it ends shows in the record, which callers
// wait for with reaches.
HttpResult act(TestServer& server, const std::string& token, const std::string& key, const std::string& action) {
  return server.post("/staff/game/servers/" + key + "/actions", {{"action", action}}, token);
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Finds the text anywhere within a line. The record must have a logs member, because operator[] on
// a const json does not allow for a missing key.
bool logs_contain(const json& record, const std::string& text) {
  for (const auto& line : record["logs"]) {
    if (line.get<std::string>().find(text) != std::string::npos) return true;
  }
  return false;
}

// A complete and valid request. Tests for bad input spoil one member of it at a time, so a refusal
// can only be due to that member.
json creation(const std::string& key) {
  return {{"name", "Test " + key}, {"id", key}, {"kind", "lobby"}, {"memoryMb", 768}, {"maxPlayers", 4},
          {"acceptEula", true}};
}

TEST(GameServers, RefuseABadCreationWithASentence) {
  TestServer server;
  const auto admin = server.login("admin");
  struct Case {
    const char* member;
    json value;  // null removes the member
    // Null where the wording is left open; the answer must then still carry some sentence.
    const char* sentence;
  };
  // Several values lie just past a limit: 49 characters for a name of at most 48, a key of 1 and
  // one of 25 characters where 2 to 24 are allowed. The text "true" is tried because only a real
  // boolean may accept the EULA.
  const Case cases[] = {
      {"name", nullptr, "Enter the server's name."},
      {"name", std::string(49, 'n'), "The name may have at most 48 characters."},
      {"id", "2-lobby", "The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter."},
      {"id", "Lobby", "The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter."},
      {"id", "l", "The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter."},
      {"id", "a234567890123456789012345", "The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter."},
      {"id", "a/../x", "The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter."},
      {"kind", "proxy", nullptr},
      {"memoryMb", 900, "The Java heap must be 768 or 1024 MiB."},
      {"memoryMb", 2048, nullptr},
      {"maxPlayers", 0, nullptr},
      {"maxPlayers", 21, nullptr},
      {"acceptEula", false, "Accept the Minecraft EULA to create the server."},
      {"acceptEula", "true", "Accept the Minecraft EULA to create the server."},
      {"acceptEula", nullptr, "Accept the Minecraft EULA to create the server."},
  };
  const auto before = server.get("/staff/game/servers", admin).body_json()["servers"].size();
  for (const auto& [member, value, sentence] : cases) {
    // Built anew in each round, so that one case's bad value does not carry over into the next.
    auto body = creation("fresh-one");
    if (value.is_null()) {
      body.erase(member);
    } else {
      body[member] = value;
    }
    const auto answer = server.post("/staff/game/servers", body, admin);
    EXPECT_EQ(answer.status, 400u) << member << " = " << value;
    if (sentence) {
      EXPECT_EQ(answer.error(), sentence) << member << " = " << value;
    }
    EXPECT_FALSE(answer.error().empty()) << member << " = " << value;
  }
  // A refusal must leave nothing behind, so the directory is as long as before.
  EXPECT_EQ(server.get("/staff/game/servers", admin).body_json()["servers"].size(), before);
  EXPECT_EQ(server.post("/staff/game/servers", creation("lobby-main"), admin).status, 409u) << "the key is taken";
  // The same body would pass for an admin, and its key is still free, so the 403 is down to the
  // user alone.
  EXPECT_EQ(server.post("/staff/game/servers", creation("fresh-one"), server.login("moderator")).status, 403u);
}

TEST(GameServers, CreationMakesTheFolderAndTheInstanceStopped) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto created = server.post("/staff/game/servers", creation("eclair-survival-2"), admin);
  ASSERT_EQ(created.status, 201u);
  EXPECT_EQ(created.body_json()["id"], "eclair-survival-2");

  json record;
  // The 201 comes before the folder is ready. The instance counts as made once its record rests in
  // stopped.
  ASSERT_TRUE(reaches(server, admin, "eclair-survival-2", lifecycle_is("stopped"), &record)) << record;
  EXPECT_EQ(record["provisioned"], true);
  EXPECT_EQ(record["state"], "offline");
  EXPECT_EQ(record["maxPlayers"], 4);
  EXPECT_TRUE(record["failure"].is_null());
  const auto folder = server.services().instances.instances_folder() / "eclair-survival-2";
  for (const char* sub : {"world", "mods", "config", "logs"}) EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
  EXPECT_TRUE(fs::is_regular_file(folder / "logs" / "latest.log"));
  // The newline belongs to the search, or a limit of 40 would match as well.
  EXPECT_NE(read_text(folder / "server.properties").find("max-players=4\n"), std::string::npos);
  EXPECT_NE(read_text(folder / "eula.txt").find("eula=true"), std::string::npos);
  const auto listed = server.get("/staff/game/servers", admin).body_json()["servers"];
  EXPECT_EQ(listed.back()["id"], "eclair-survival-2") << "new instances come last";
}

TEST(GameServers, AFolderThatCannotBeMadeFailsTheCreationAndRetryMendsIt) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto folder = server.services().instances.instances_folder() / "blocked-key";
  // A plain file already holds the name, so no directory can be made there.
  std::ofstream(folder) << "a file where the folder should go";
  // The creation is accepted all the same; the trouble appears later, in the record.
  ASSERT_EQ(server.post("/staff/game/servers", creation("blocked-key"), admin).status, 201u);

  json record;
  ASSERT_TRUE(reaches(server, admin, "blocked-key", lifecycle_is("failed"), &record)) << record;
  EXPECT_EQ(record["provisioned"], false);
  // Checks only how the sentence begins, since the cause that follows may be worded differently
  // from system to system.
  EXPECT_EQ(record["failure"].get<std::string>().rfind("The instance folder could not be made: ", 0), 0u) << record;
  EXPECT_EQ(act(server, admin, "blocked-key", "start").status, 409u) << "nothing to start yet";

  // The obstacle has to go first, because the create action tries the same path again.
  fs::remove(folder);
  ASSERT_EQ(act(server, admin, "blocked-key", "create").status, 202u);
  ASSERT_TRUE(reaches(server, admin, "blocked-key", lifecycle_is("stopped"), &record)) << record;
  EXPECT_TRUE(record["failure"].is_null());
  EXPECT_EQ(act(server, admin, "blocked-key", "create").status, 409u) << "created already";
}

TEST(GameServers, StartRunsTheSimulatorUntilDoneAndStopEndsIt) {
  TestServer server;
  const auto admin = server.login("admin");
  const std::string key = "lobby-events";
  // The instance must have come to rest first, since a start is accepted only from a state that
  // allows it.
  ASSERT_TRUE(reaches(server, admin, key, lifecycle_is("stopped")));

  const auto started = act(server, admin, key, "start");
  ASSERT_EQ(started.status, 202u) << started.body;
  // The answer to the request already shows the new state, so a page need not wait for its next
  // read.
  EXPECT_EQ(started.body_json()["lifecycle"], "starting");
  EXPECT_EQ(started.body_json()["pendingAction"], "power");
  // Sent while the first start is still pending, hence the conflict.
  EXPECT_EQ(act(server, admin, key, "start").status, 409u) << "one power action at a time";

  json record;
  ASSERT_TRUE(reaches(server, admin, key, lifecycle_is("running"), &record)) << record;
  EXPECT_EQ(record["state"], "online");
  EXPECT_TRUE(record["pendingAction"].is_null());
  EXPECT_EQ(record["minecraftVersion"], "1.21.4");
  EXPECT_EQ(record["fabricVersion"], "0.16.10");
  EXPECT_TRUE(logs_contain(record, "Done (")) << record["logs"];
  EXPECT_TRUE(record["uptimeSeconds"].is_number());
  // Memory figures may arrive later than the running state, so they are waited for separately. The
  // presence of ramBytes is tested first, as a record without figures leaves that member out.
  ASSERT_TRUE(reaches(server, admin, key, [](const json& r) { return r.contains("ramBytes") && r["heapMaxMb"] == 768; },
                      &record))
      << record;
  EXPECT_GT(record["ramBytes"].get<std::int64_t>(), 0);

  const auto stopping = act(server, admin, key, "stop");
  ASSERT_EQ(stopping.status, 202u);
  EXPECT_EQ(stopping.body_json()["lifecycle"], "stopping");
  ASSERT_TRUE(reaches(server, admin, key, lifecycle_is("stopped"), &record)) << record;
  EXPECT_EQ(record["state"], "offline");
  EXPECT_TRUE(record["pendingAction"].is_null());
  EXPECT_TRUE(record["failure"].is_null()) << "a stop that was asked for is no failure";
  // The member disappears with the process and does not stay behind with its last value.
  EXPECT_FALSE(record.contains("ramBytes"));
  EXPECT_EQ(act(server, admin, key, "stop").status, 409u) << "not running";
  // Read from disk after the process has ended. The line is there only if the server was told to
  // stop and wrote its own farewell, which a killed process would not.
  const auto log = read_text(server.services().instances.instances_folder() / key / "logs" / "latest.log");
  EXPECT_NE(log.find("Stopping the server"), std::string::npos) << "stopped by its own stop command";
}

TEST(GameServers, RestartGoesThroughStoppingBackToRunningOnANewStream) {
  TestServer server;
  const auto admin = server.login("admin");
  const std::string key = "lobby-main";
  json record;
  ASSERT_TRUE(reaches(server, admin, key, lifecycle_is("running"), &record)) << record;
  const auto first_log = record["logs"].front();
  ASSERT_EQ(act(server, admin, key, "restart").status, 202u);
  // Collects each lifecycle that the polling happens to see on the way.
  std::set<std::string> seen;
  ASSERT_TRUE(reaches(server, admin, key, [&](const json& r) {
    seen.insert(r.value("lifecycle", ""));
    // Running alone proves nothing, as the record may still say so just after the restart was
    // accepted. Only a starting seen in between, with no action left pending, shows that the
    // restart has been completed.
    return r["lifecycle"] == "running" && seen.contains("starting") && r["pendingAction"].is_null();
  }, &record)) << record;
  EXPECT_FALSE(seen.contains("failed"));
  EXPECT_FALSE(seen.contains("stopped")) << "a restart does not rest in stopped";
}

TEST(GameServers, AProcessThatDiesUnaskedMakesTheInstanceFailedWithItsExitStatus) {
  TestServer server;
  const auto admin = server.login("admin");
  ASSERT_TRUE(reaches(server, admin, "auth-gate", lifecycle_is("running")));
  // Ends the process from within through a test route, so to the server it looks like a death
  // nobody asked for.
  ASSERT_EQ(server.call(verb::post, "/__test/game-servers/auth-gate", json{{"action", "crash"}}).status, 204u);
  json record;
  ASSERT_TRUE(reaches(server, admin, "auth-gate", lifecycle_is("failed"), &record)) << record;
  EXPECT_EQ(record["failure"], "The server process exited with status 1.");
  EXPECT_EQ(record["state"], "offline");
  EXPECT_TRUE(record["onlinePlayers"].is_null());

  ASSERT_EQ(act(server, admin, "auth-gate", "start").status, 202u) << "a failed instance may start again";
  // A successful start clears the failure of the run before it, as the last check confirms.
  ASSERT_TRUE(reaches(server, admin, "auth-gate", lifecycle_is("running"), &record)) << record;
  EXPECT_TRUE(record["failure"].is_null());
}

TEST(GameServers, ABurstReachesTheOutputInOrder) {
  TestServer server;
  const auto admin = server.login("admin");
  ASSERT_TRUE(reaches(server, admin, "auth-gate", lifecycle_is("running")));
  ASSERT_EQ(server.call(verb::post, "/__test/game-servers/auth-gate", json{{"action", "burst"}, {"lines", 3000}}).status,
            204u);
  json record;
  // Waits for the last of the 3000 lines, which may still be on its way when the burst request is
  // answered.
  ASSERT_TRUE(reaches(server, admin, "auth-gate",
                      [](const json& r) { return logs_contain(r, "Burst line 3000 of 3000"); }, &record))
      << record["logs"];
  EXPECT_EQ(server.call(verb::post, "/__test/game-servers/lobby-events", json{{"action", "crash"}}).status, 409u)
      << "a stopped instance has no simulator to crash";
}

TEST(GameServers, TheLaunchCommandReachesTheProgramAsLiteralArguments) {
  // The words hold a semicolon, a substitution and backticks, which a shell in between would act
  // on, creating files. printf repeats its format for each remaining argument, so three words give
  // three lines, each in brackets.
  const std::vector<std::string> command = {"printf", "[%s]\\n", "a; touch semicolon-ran", "$(touch substitution-ran)",
                                            "`touch backticks-ran`"};
  TestServer server([&](ServerOptions& options) { options.instance_commands.push_back({"lobby-events", command}); });
  const auto admin = server.login("admin");
  ASSERT_EQ(act(server, admin, "lobby-events", "start").status, 202u);
  json record;
  // printf ends at once, unasked: the instance is failed, and its output is what it was given.
  ASSERT_TRUE(reaches(server, admin, "lobby-events", lifecycle_is("failed"), &record)) << record;
  EXPECT_EQ(record["failure"], "The server process exited with status 0.");
  // Starts at 2 to skip the program and its format, which are not printed as words.
  for (std::size_t i = 2; i < command.size(); ++i) {
    EXPECT_TRUE(logs_contain(record, "[" + command[i] + "]")) << command[i] << " in " << record["logs"];
  }
  const auto folder = server.services().instances.instances_folder() / "lobby-events";
  for (const char* file : {"semicolon-ran", "substitution-ran", "backticks-ran"}) {
    // A file here would mean that one of the touch commands was run.
    EXPECT_FALSE(fs::exists(folder / file)) << file;
  }
}

TEST(GameServers, AProgramThatCannotBeRunFailsWithASentence) {
  TestServer server([](ServerOptions& options) {
    options.instance_commands.push_back({"lobby-events", {"/nonexistent/server-launcher"}});
  });
  const auto admin = server.login("admin");
  // The answer is left unchecked, since what counts is how the record ends up.
  act(server, admin, "lobby-events", "start");
  json record;
  ASSERT_TRUE(reaches(server, admin, "lobby-events", lifecycle_is("failed"), &record)) << record;
  // Looks for part of the sentence only; the rest is left open.
  EXPECT_NE(record["failure"].get<std::string>().find("could not be started"), std::string::npos) << record;
}

TEST(GameServers, FlagsFollowThePermissionsAndTheHalvarnInstanceIsWatchedOnly) {
  TestServer server;
  struct Case {
    const char* user;
    bool can_manage, can_read_logs;
  };
  // Support is missing here because it may not read the directory at all, as is checked below.
  for (const auto& [user, can_manage, can_read_logs] : {Case{"admin", true, true}, Case{"moderator", false, true}}) {
    const auto directory = server.get("/staff/game/servers", server.login(user)).body_json();
    EXPECT_EQ(directory["canManage"], can_manage) << user;
    for (const auto& record : directory["servers"]) {
      const bool watched = record["id"] == "ostrel-live";
      // Needs both the permission and an instance that is run from here. For the admin it is true
      // everywhere but on ostrel-live, for the moderator nowhere.
      EXPECT_EQ(record["canManage"], can_manage && !watched) << user << " " << record["id"];
      EXPECT_EQ(record["canAccessFiles"], can_manage && !watched) << user << " " << record["id"];
      // Follows the user alone, while fullConsole below follows the instance alone.
      EXPECT_EQ(record["canReadLogs"], can_read_logs) << user;
      EXPECT_EQ(record["fullConsole"], !watched);
    }
  }
  const auto support = server.login("support");
  EXPECT_EQ(server.get("/staff/game/servers", support).status, 403u);
  EXPECT_EQ(server.get("/staff/game/servers/lobby-main", support).status, 403u);
  const auto moderator = server.login("moderator");
  EXPECT_EQ(act(server, moderator, "lobby-main", "stop").status, 403u);

  const auto admin = server.login("admin");
  EXPECT_EQ(server.get("/staff/game/servers/no-such-key", admin).status, 404u);
  const auto refused = act(server, admin, "ostrel-live", "stop");
  // The admin has the permission, so this is a conflict with how the instance is run and not a
  // 403.
  EXPECT_EQ(refused.status, 409u);
  EXPECT_EQ(refused.error(), "This server is run from the Halvarn panel.");
  const auto live = record_of(server, admin, "ostrel-live");
  EXPECT_EQ(live["statusSource"], "minecraft");
  EXPECT_EQ(record_of(server, admin, "hetzner-test")["host"], "127.0.0.1");
}

TEST(GameServers, TheNetworkStatusAddsUpTheRunningInstances) {
  TestServer server;
  const auto admin = server.login("admin");
  // The totals below count on these four being online, so each is waited for first.
  for (const char* key : {"ostrel-live", "auth-gate", "lobby-main", "survival-classic"}) {
    ASSERT_TRUE(reaches(server, admin, key, lifecycle_is("running"))) << key;
  }
  // Players come and go meanwhile: a status and a directory read back to back agree soon enough.
  json status;
  int listed = -1, slots = 0;
  // The directory and the status come from two requests, and a player may join or leave between
  // them. The pair is therefore read again until the numbers agree.
  ASSERT_TRUE(wait_until([&] {
    const auto servers = server.get("/staff/game/servers", admin).body_json()["servers"];
    status = server.get("/staff/game/server", admin).body_json();
    // Reset in every round, or the sums of earlier attempts would be added in.
    listed = slots = 0;
    for (const auto& record : servers) {
      // Only instances that are online count, for players and slots alike.
      if (record["state"] != "online") continue;
      listed += record["players"].size();
      slots += record["maxPlayers"].get<int>();
    }
    return status["onlinePlayers"] == listed;
  })) << status << " against " << listed;
  EXPECT_EQ(status["state"], "online");
  EXPECT_EQ(status["maxPlayers"], slots);
  // One instance with 60 slots and three with 20 make 120. Any further instance online would raise
  // the sum and fail the test.
  EXPECT_EQ(slots, 60 + 20 + 20 + 20);
  EXPECT_EQ(status["minecraftVersion"], "1.21.4");
}

}  // namespace
}  // namespace tessaron::testing
