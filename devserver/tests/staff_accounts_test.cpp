// /staff/users, /staff/roles and /staff/audit: what each lists, each behind
// its own permission, and the audit trail that every change writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// The admin signs in while the fixture is built, before a test's own requests, so events made in
// the test are newer than that login. server must stay declared ahead of admin, which needs it.
class StaffAccounts : public ::testing::Test {
 protected:
  TestServer server;
  std::string admin = server.login("admin");

  // Reads one member of the answer as the admin. A wrong status is recorded but does not stop the
  // test, so callers that go on to index the result check it first.
  json listed(const std::string& path, const char* member) {
    const auto answer = server.get(path, admin);
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.body_json()[member];
  }
  // Returns a copy of the first match, which stays valid when the list was a temporary. No match
  // gives nullopt, so a test can also assert absence.
  std::optional<json> entry(const json& list, const char* field, const std::string& value) {
    for (const auto& item : list) {
      if (item[field] == value) return item;
    }
    return std::nullopt;
  }
};

TEST_F(StaffAccounts, ListsTheStaffWithTheirRolesButNotTheAccountsOutsideIt) {
  const auto users = listed("/staff/users", "users");
  const auto moderator = entry(users, "username", "moderator");
  // Stops here when nothing was found, because the lines below dereference the optional.
  ASSERT_TRUE(moderator) << users.dump();
  EXPECT_EQ((*moderator)["email"], "moderator@example.net");
  EXPECT_EQ((*moderator)["roles"], json::array({"moderator"}));
  EXPECT_EQ((*moderator)["status"], "active");
  // The visitor has an account but is not staff, so it must be left out.
  EXPECT_FALSE(entry(users, "username", "visitor")) << users.dump();
}

TEST_F(StaffAccounts, ListsTheRolesWithLevelAndPermissions) {
  const auto roles = listed("/staff/roles", "roles");
  const auto support = entry(roles, "name", "support");
  ASSERT_TRUE(support) << roles.dump();
  EXPECT_EQ((*support)["level"], 30);
  const auto& granted = (*support)["permissions"];
  EXPECT_NE(std::find(granted.begin(), granted.end(), "tickets.read"), granted.end()) << granted.dump();
  // value() throws if the role is missing, which fails the test. A role without permissions must
  // give an empty array, not null.
  EXPECT_EQ(entry(roles, "name", "player").value()["permissions"], json::array());
}

TEST_F(StaffAccounts, EachRouteIsRefusedWithoutItsPermission) {
  const std::string support = server.login("support");
  for (const char* path : {"/staff/users", "/staff/roles", "/staff/audit"}) {
    const auto refused = server.get(path, support);
    EXPECT_EQ(refused.status, 403u) << path;
    EXPECT_NE(refused.body.find("This needs the permission"), std::string::npos) << refused.body;
  }
}

// The refused request is sent last on purpose: if refusals were audited, its entry would be newer
// than the moderator's DELETE and take index 0.
TEST_F(StaffAccounts, ASignInAndAChangeAreAuditedWithTheirActorAndARefusalIsNot) {
  const std::string support = server.login("support");
  const std::string moderator = server.login("moderator", "second desk");
  ASSERT_EQ(server.del("/auth/sessions/others", moderator).status, 204u);
  ASSERT_EQ(server.get("/staff/users", support).status, 403u);

  const auto events = listed("/staff/audit", "events");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["actor"], "moderator");
  EXPECT_EQ(events[0]["action"], "DELETE /auth/sessions/others");
  EXPECT_TRUE(events[0]["created_at"].is_string());
  EXPECT_TRUE(entry(events, "actor", "moderator").has_value());
  for (const auto& event : events) {
    // The support account may appear for its login alone; an entry for the refused read would
    // carry another action.
    if (event["actor"] == "support") {
      EXPECT_EQ(event["action"], "POST /auth/login") << "only the sign-in, not the refusal";
    }
  }
  const auto signed_in = std::count_if(events.begin(), events.end(), [](const json& event) {
    return event["actor"] == "moderator" && event["action"] == "POST /auth/login";
  });
  // One login, one entry: neither missing nor written twice.
  EXPECT_EQ(signed_in, 1);
}

TEST_F(StaffAccounts, AnEntryOfADeletedAccountKeepsANullActor) {
  const std::string support = server.login("support");
  ASSERT_EQ(server.del("/auth/sessions/others", support).status, 204u);
  // Deleted straight in the database, not through a route, so this step adds no request to the
  // trail and the DELETE remains the newest entry.
  server.services().db.query("DELETE FROM accounts WHERE username = 'support'").run();

  const auto events = listed("/staff/audit", "events");
  ASSERT_FALSE(events.empty());
  // The entry outlives its account: the actor becomes null while the action is kept, so whoever
  // reads the trail must expect a null here.
  EXPECT_TRUE(events[0]["actor"].is_null()) << events[0].dump();
  EXPECT_EQ(events[0]["action"], "DELETE /auth/sessions/others");
}

}  // namespace
}  // namespace tessaron::testing
