/*
 * Signs in demo accounts on a fresh server for each test and follows what becomes of their tokens:
 * listed, revoked singly or together, expired, or pushed out by the cap. A token counts as ended
 * when a request with it gets 401, and as alive when it gets 200. Time is moved through the
 * server's test clock, so the order of logins and clock steps decides which sessions still live.
 * The account's own audit list, newest first, is read to confirm what was recorded.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

class Sessions : public ::testing::Test {
 protected:
  TestServer server;

  json sessions_of(const std::string& token) { return server.get("/auth/sessions", token).body_json(); }
  // Finds a session's id by asking with its own token, so it works only while that token is valid.
  std::string current_id(const std::string& token) { return sessions_of(token)["currentSession"]; }
};

TEST_F(Sessions, ListsTheAccountsLiveSessionsAndMarksTheCurrentOne) {
  const auto desktop = server.login("admin", "TESSARON desktop");
  const auto laptop = server.login("admin", "Laptop");
  server.login("moderator");

  const auto answer = sessions_of(desktop);
  // Three sessions are live, but the moderator's must not appear in the admin's list.
  ASSERT_EQ(answer["sessions"].size(), 2u) << "only the admin's own sessions";
  EXPECT_EQ(answer["currentSession"], current_id(desktop));
  EXPECT_NE(answer["currentSession"], current_id(laptop));
  std::set<std::string> devices;
  for (const auto& session : answer["sessions"]) {
    devices.insert(session["device_name"].get<std::string>());
    EXPECT_TRUE(session["id"].is_string());
    EXPECT_TRUE(session["created_at"].is_string());
  }
  EXPECT_EQ(devices, (std::set<std::string>{"TESSARON desktop", "Laptop"}));
}

TEST_F(Sessions, RevokingOneSessionEndsItsTokenOnly) {
  const auto keep = server.login("admin");
  const auto other = server.login("admin", "Laptop");
  // Read before the revocation; afterwards this token is refused and could no longer tell its id.
  const auto other_id = current_id(other);

  EXPECT_EQ(server.del("/auth/sessions/" + other_id, keep).status, 204u);
  EXPECT_EQ(server.get("/staff/access", other).status, 401u);
  EXPECT_EQ(server.get("/staff/access", keep).status, 200u);
  EXPECT_EQ(sessions_of(keep)["sessions"].size(), 1u);
  EXPECT_EQ(server.del("/auth/sessions/" + other_id, keep).status, 404u) << "already revoked";
  // Index 0 is the newest event. It names the device of the revoked session, not of the one that
  // asked.
  EXPECT_EQ(server.get("/auth/audit", keep).body_json()["events"][0]["action"], "Session revoked: Laptop");
}

TEST_F(Sessions, AnotherAccountsSessionIsNotFoundAndStaysValid) {
  const auto admin = server.login("admin");
  const auto moderator = server.login("moderator");
  const auto result = server.del("/auth/sessions/" + current_id(moderator), admin);
  EXPECT_EQ(result.status, 404u);
  // The same error as for an id that does not exist, so the answer does not give away that another
  // account has such a session.
  EXPECT_EQ(result.error(), server.del("/auth/sessions/no-such-id", admin).error());
  EXPECT_EQ(server.get("/staff/access", moderator).status, 200u);
}

TEST_F(Sessions, RevokingOthersKeepsOnlyTheCurrentSession) {
  server.login("moderator", "Old tablet");
  // Thirteen hours is past the twelve a session lives unused, so the tablet's session is dead
  // before the others are opened. Moved after those logins, this step would end them too.
  server.call(verb::post, "/__test/clock", json{{"advanceMs", 13LL * 3'600'000}});  // expired, so not counted
  const auto current = server.login("moderator");
  const auto second = server.login("moderator", "Laptop");
  const auto third = server.login("moderator", "Phone");
  const auto admin = server.login("admin");

  EXPECT_EQ(server.del("/auth/sessions/others", current).status, 204u);
  EXPECT_EQ(server.get("/staff/access", second).status, 401u);
  EXPECT_EQ(server.get("/staff/access", third).status, 401u);
  EXPECT_EQ(server.get("/staff/access", current).status, 200u);
  EXPECT_EQ(server.get("/staff/access", admin).status, 200u) << "another account is untouched";
  const auto left = sessions_of(current)["sessions"];
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["id"], current_id(current));
  // Laptop and Phone make two; counting the expired tablet would give three.
  EXPECT_EQ(server.get("/auth/audit", current).body_json()["events"][0]["action"], "Other sessions revoked (2)");
}

TEST_F(Sessions, AuditListsSignInsFailuresAndSignOutsNewestFirst) {
  // Refused, yet it must show up in the account's audit list, where it is the oldest entry.
  server.post("/auth/login", {{"login", "support"}, {"password", "wrong"}});
  const auto first = server.login("support");
  server.post("/auth/logout", json::object(), first);
  const auto second = server.login("support", "Laptop");
  const auto events = server.get("/auth/audit", second).body_json()["events"];
  std::vector<std::string> actions;
  for (const auto& event : events) actions.push_back(event["action"]);
  // Compared as a whole, so order and number both matter, and the account must start without
  // events. A login that names no device is recorded as "TESSARON desktop".
  EXPECT_EQ(actions, (std::vector<std::string>{"Signed in on Laptop", "Signed out", "Signed in on TESSARON desktop",
                                               "Failed sign-in"}));
}

TEST_F(Sessions, ASessionExpiresTwelveHoursAfterItsLastUse) {
  const auto token = server.login("admin");
  auto advance_hours = [&](int hours) {
    // Widened before the multiplication: with a 32-bit int, the product would overflow from 597
    // hours on.
    server.call(verb::post, "/__test/clock", json{{"advanceMs", static_cast<std::int64_t>(hours) * 3'600'000}});
  };
  advance_hours(11);
  EXPECT_EQ(server.get("/staff/access", token).status, 200u);
  advance_hours(11);
  // Each accepted request restarts the twelve hours. At 22 hours after sign-in only 11 have passed
  // since the last use; the 13 idle hours that follow are too many.
  EXPECT_EQ(server.get("/staff/access", token).status, 200u) << "in use, so still alive after 22 hours";
  advance_hours(13);
  EXPECT_EQ(server.get("/staff/access", token).status, 401u);
}

TEST(SessionCap, PastTheCapTheAccountsOldestSessionIsRevokedAndOthersAreKept) {
  TestServer server([](ServerOptions& options) { options.limits.sessions_per_account = 3; });
  // Signed in before all the admin's devices, so a cap counted over all accounts would end this
  // session first.
  const auto other_account = server.login("moderator");
  std::vector<std::string> tokens;
  // The fourth login exceeds the cap of three. It succeeds itself, and "device 1" makes room for
  // it.
  for (int i = 1; i <= 4; ++i) tokens.push_back(server.login("admin", "device " + std::to_string(i)));

  EXPECT_EQ(server.get("/auth/me", tokens[0]).status, 401u) << "the oldest is gone";
  std::set<std::string> devices;
  const auto listed = server.get("/auth/sessions", tokens[3]).body_json();
  for (const auto& session : listed["sessions"]) {
    devices.insert(session["device_name"].get<std::string>());
  }
  EXPECT_EQ(devices, (std::set<std::string>{"device 2", "device 3", "device 4"}));
  EXPECT_EQ(server.get("/auth/me", other_account).status, 200u) << "another account's session is not counted";
}

}  // namespace
}  // namespace tessaron::testing
