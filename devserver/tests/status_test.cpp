// /health, /staff/overview, /staff/game/server and the notices.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

TEST(Health, SaysConnectedAfterARealQueryAnd503WhenTheDatabaseCannotBeRead) {
  TestServer server;
  const auto ok = server.get("/health");
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(ok.body_json()["database"], "connected");

  // With foreign keys enforced, SQLite could refuse to drop a table that other rows refer to. The
  // server keeps running, so only a health check that really queries the database notices.
  run_sql(server, "PRAGMA foreign_keys = OFF; DROP TABLE accounts;");
  const auto broken = server.get("/health");
  EXPECT_EQ(broken.status, 503u);
  EXPECT_NE(broken.body_json()["database"], "connected");
  EXPECT_FALSE(broken.error().empty());
}

TEST(Overview, CountsOpenTicketsUnresolvedReportsAndAccountsFromTheDatabase) {
  TestServer server;
  const auto token = server.login("support");
  // Clears the seeded rows, then joins the admin's account with a list of statuses, which yields
  // one row for each; column1 is SQLite's name for the first column of VALUES. The sessions are
  // not touched, so the token above stays valid.
  run_sql(server,
          "DELETE FROM tickets; DELETE FROM reports;"
          "INSERT INTO tickets (account_id, subject, status, created_at) SELECT id, 's', column1, 0 FROM accounts, "
          "(VALUES ('OPEN'), ('IN PROGRESS'), ('WAITING FOR PLAYER'), ('WAITING FOR SUPPORT'), ('RESOLVED'), "
          "('CLOSED')) WHERE username = 'admin';"
          "INSERT INTO reports (reporter_id, target_id, reason, status, created_at) SELECT id, id, 'r', column1, 0 "
          "FROM accounts, (VALUES ('OPEN'), ('INVESTIGATING'), ('RESOLVED'), ('DISMISSED')) WHERE username = 'admin';");
  const auto overview = server.get("/staff/overview", token).body_json();
  // Four of the six tickets count: RESOLVED and CLOSED are left out. Of the four reports, OPEN and
  // INVESTIGATING count, which gives two.
  EXPECT_EQ(overview["tickets"], 4);
  EXPECT_EQ(overview["reports"], 2);
  EXPECT_EQ(overview["registered"], run_sql(server, "SELECT count(*) FROM accounts"));
  EXPECT_GT(overview["registered"].get<int>(), 250);
}

TEST(GameServer, NeedsServersReadAndMovesAsPlayersJoinAndLeaveTheRunningInstances) {
  TestServer server;
  EXPECT_EQ(server.get("/staff/game/server", server.login("support")).status, 403u);

  const auto token = server.login("moderator");
  json first;
  // The state need not be online at the first request, so it is polled; the last answer stays in
  // first for the checks below.
  ASSERT_TRUE(wait_until([&] {
    first = server.get("/staff/game/server", token).body_json();
    return first["state"] == "online";
  })) << first;
  EXPECT_TRUE(first["minecraftVersion"].is_string());
  const int before = first["onlinePlayers"];
  EXPECT_GE(before, 0);
  EXPECT_LE(before, first["maxPlayers"].get<int>());

  // Any difference will do, since players both join and leave. The count moves on its own, hence
  // the longer limit of 20 seconds.
  EXPECT_TRUE(wait_until([&] { return server.get("/staff/game/server", token).body_json()["onlinePlayers"] != before; },
                         std::chrono::seconds(20)));

  server.call(verb::post, "/__test/game-server", json{{"state", "offline"}});
  // Asked once without waiting: a state set through the test hook must show in the next answer.
  EXPECT_EQ(server.get("/staff/game/server", token).body_json()["state"], "offline");
}

TEST(Notices, BelongToTheCallerAndReadMarksOnlyTheirs) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto moderator = server.login("moderator");
  auto unread = [&](const std::string& token) {
    const auto notices = server.get("/communication?notices=1", token).body_json()["notices"];
    // A notice without a read member counts as unread.
    return std::count_if(notices.begin(), notices.end(), [](const json& n) { return !n.value("read", false); });
  };
  const auto list = server.get("/communication?notices=1", admin).body_json()["notices"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0]["id"].is_string());
  EXPECT_TRUE(list[0]["text"].is_string());
  // One of the three seeded notices is already read, so the list holds read and unread ones alike.
  EXPECT_EQ(unread(admin), 2);

  const auto read = server.post("/communication", {{"action", "read"}}, admin);
  EXPECT_EQ(read.status, 200u);
  EXPECT_EQ(unread(admin), 0);
  // Still the seeded two, which shows that the update was limited to the caller's account.
  EXPECT_EQ(unread(moderator), 2) << "another account's notices stay unread";
  EXPECT_EQ(server.get("/communication", admin).status, 400u) << "no chat here yet; a query is needed";
}

}  // namespace
}  // namespace tessaron::testing
