/*
 * Drives sign-in, sign-out and the account pages over HTTP. The fixture is built anew for each
 * test, so every test has its own server and the audit events and database it sees come from the
 * seed and its own requests. Most tests sign in first and pass the token to later requests; those
 * about refusals and storage also look at the database through its fingerprint.
 */
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

class Auth : public ::testing::Test {
 protected:
  TestServer server;
};

TEST_F(Auth, SignInGivesATokenThatOpensTheConsole) {
  const auto token = server.login("admin");
  // 32 bytes are 256 bits. At 6 bits a character, 42 characters hold only 252, so 43 are needed,
  // with no padding sign at the end.
  EXPECT_EQ(token.size(), 43u) << "32 random bytes, URL-safe base64";

  EXPECT_EQ(server.get("/staff/access", token).status, 200u);
  const auto me = server.get("/auth/me", token).body_json();
  EXPECT_EQ(me["username"], "admin");
  EXPECT_EQ(me["email"], "admin@example.net");
  EXPECT_EQ(me["roles"], json::array({"admin"}));
  EXPECT_TRUE(me["id"].is_string());

  const auto permissions = server.get("/auth/permissions", token).body_json()["permissions"];
  // Only checks that these are among the permissions; further ones do not fail the test.
  for (const char* name : {"servers.read", "releases.manage", "servers.manage", "users.read", "roles.manage",
                           "audit.read", "logs.read"}) {
    EXPECT_NE(std::find(permissions.begin(), permissions.end(), name), permissions.end()) << name;
  }
}

TEST_F(Auth, SignInTakesTheEmailInAnyCaseAndIgnoresBlanksAroundTheLogin) {
  // Changes the case and adds a blank at each end in one request, so both must be handled for the
  // sign-in to succeed.
  const auto result = server.post("/auth/login", {{"login", " MODERATOR@Example.NET "}, {"password", demo_password}});
  ASSERT_EQ(result.status, 200u) << result.body;
  const auto token = result.body_json()["token"].get<std::string>();
  EXPECT_EQ(server.get("/auth/me", token).body_json()["username"], "moderator");
}

TEST_F(Auth, WrongPasswordUnknownAccountAndPasswordlessPlayerGetTheSame401) {
  // This sign-in also writes the older of the two audit events expected at the end.
  const auto token = server.login("admin");
  std::string player;
  const auto players = server.get("/staff/players?search=", token).body_json()["players"];
  for (const auto& p : players) {
    // Keeps the last match. The visitor is left out because that account has a password, as
    // another test signs in with it.
    if (p["staffRole"] == "player" && p["name"] != "visitor") player = p["name"];
  }
  ASSERT_FALSE(player.empty());

  const auto wrong = server.post("/auth/login", {{"login", "admin"}, {"password", "not-it"}});
  const auto unknown = server.post("/auth/login", {{"login", "nobody"}, {"password", "not-it"}});
  const auto passwordless = server.post("/auth/login", {{"login", player}, {"password", "not-it"}});
  EXPECT_EQ(wrong.status, 401u);
  EXPECT_EQ(unknown.status, 401u);
  EXPECT_EQ(passwordless.status, 401u);
  // The whole bodies must match, so the answer does not tell whether an account exists or has a
  // password.
  EXPECT_EQ(wrong.body, unknown.body);
  EXPECT_EQ(wrong.body, passwordless.body);
  EXPECT_FALSE(wrong.error().empty());

  const auto events = server.get("/auth/audit", token).body_json()["events"];
  // Four sign-ins were tried, one good and three bad, yet this list holds two events: one failure
  // and the success before it. The newest comes first.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["action"], "Failed sign-in");
  EXPECT_EQ(events[1]["action"], "Signed in on TESSARON desktop");
  EXPECT_TRUE(events[0]["created_at"].is_string());
}

TEST_F(Auth, NonStaffAccountSignsInButIsRefusedAtStaffAccess) {
  const auto token = server.login("visitor");
  const auto access = server.get("/staff/access", token);
  // 403 rather than 401: the caller is known but not allowed in.
  EXPECT_EQ(access.status, 403u);
  EXPECT_EQ(access.error(), "Access denied: staff only.");
  EXPECT_EQ(server.get("/auth/me", token).status, 200u) << "the token itself is valid";
  EXPECT_EQ(server.get("/auth/me", token).body_json()["roles"], json::array());
}

TEST_F(Auth, LogoutRevokesTheToken) {
  const auto token = server.login("support");
  // Goes through call() to send no body at all; the second sign-out below posts an empty object
  // instead.
  const auto logout = server.call(verb::post, "/api/v1/auth/logout", std::nullopt, {{"Authorization", bearer(token)}});
  EXPECT_EQ(logout.status, 204u);
  EXPECT_TRUE(logout.body.empty());
  EXPECT_FALSE(logout.has_header("content-length")) << "a 204 announces no body";
  EXPECT_EQ(server.get("/staff/access", token).status, 401u);
  // Signing out again is refused too, since the token no longer names a session.
  EXPECT_EQ(server.post("/auth/logout", json::object(), token).status, 401u);
}

TEST_F(Auth, OnlyAHashOfTheTokenIsStored) {
  const auto token = server.login("admin");
  const auto stored = server.database_fingerprint();
  EXPECT_EQ(stored.find(token), std::string::npos);
  EXPECT_EQ(stored.find(demo_password), std::string::npos);
  // Shows that the fingerprint really contains the stored password hashes; without it, the two
  // absences above could pass on an empty text.
  EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
}

TEST_F(Auth, BadSignInInputGets400WithASentenceAndChangesNothing) {
  struct Case {
    const char* name;
    std::string body;
    std::string content_type;
  };
  const Case cases[] = {
      {"no body", "", "application/json"},
      {"not JSON", "{\"login\":", "application/json"},
      {"not an object", "[\"admin\"]", "application/json"},
      {"not sent as JSON", "login=admin&password=x", "application/x-www-form-urlencoded"},
      {"no password", R"({"login":"admin"})", "application/json"},
      {"login not a text", R"({"login":42,"password":"x"})", "application/json"},
      {"empty login", R"({"login":"","password":"x"})", "application/json"},
      {"blank login", R"({"login":"   ","password":"x"})", "application/json"},
      {"empty password", R"({"login":"admin","password":""})", "application/json"},
      {"device not a text", R"({"login":"admin","password":"x","device":7})", "application/json"},
      {"overlong login", R"({"login":")" + std::string(300, 'a') + R"(","password":"x"})", "application/json"},
  };
  // Compared once after the loop, so a change made by any row fails the test, though not by name.
  const auto before = server.database_fingerprint();
  for (const auto& c : cases) {
    // Sent raw because several bodies are not valid JSON and one row needs another content type.
    const auto result = send_request(server.port(), verb::post, "/api/v1/auth/login", c.body,
                                     {{"Content-Type", c.content_type}});
    EXPECT_EQ(result.status, 400u) << c.name << ": " << result.body;
    EXPECT_GT(result.error().size(), 10u) << c.name;
    EXPECT_EQ(result.error().back(), '.') << c.name << ": a sentence";
  }
  EXPECT_EQ(server.database_fingerprint(), before);
}

}  // namespace
}  // namespace tessaron::testing
