// Every route the router knows, checked the same way: the day a route is
// added, it is covered here.
#include <gtest/gtest.h>

#include <set>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// A request that reaches `route`: parameters filled in, its query flag and action set.
struct Probe {
  verb method;
  std::string target;
  std::string body;
  // Empty means that send adds no Content-Type header.
  std::string content_type;
};

// Builds the target segment by segment, with "probe" in place of each parameter:
// "/auth/sessions/:id" becomes "/api/v1/auth/sessions/probe". A pattern must start with a slash
// and have no empty segment, because front() is read from each one.
Probe probe_for(const Route& route) {
  std::string target = "/api/v1";
  std::string_view pattern = route.pattern;
  while (!pattern.empty()) {
    pattern.remove_prefix(1);
    const auto slash = pattern.find('/');
    const auto segment = pattern.substr(0, slash);
    target += "/" + std::string(segment.front() == ':' ? "probe" : segment);
    // The rest keeps its leading slash, which the next round removes; without a further slash the
    // pattern becomes empty and the loop ends.
    pattern = slash == std::string_view::npos ? std::string_view() : pattern.substr(slash);
  }
  if (!route.query_flag.empty()) target += "?" + route.query_flag + "=1";
  // The order of these returns decides the body. A route with its own content type gets plain text
  // whatever its method, other routes that are not POST get no body, and the remaining ones get
  // JSON, with the action when the route is chosen by one.
  if (!route.content_type.empty()) return {route.method, target, "probe", route.content_type};
  if (route.method != verb::post) return {route.method, target, "", ""};
  const json body = route.action.empty() ? json::object() : json{{"action", route.action}};
  return {route.method, target, body.dump(), "application/json"};
}

// Takes the headers by value, so adding the content type leaves the caller's list as it was.
HttpResult send(TestServer& server, const Probe& probe, Headers headers) {
  if (!probe.content_type.empty()) headers.emplace_back("Content-Type", probe.content_type);
  return send_request(server.port(), probe.method, probe.target, probe.body, headers);
}

// Names a route in failure messages. Action and content type are included because method and path
// alone may not tell two routes apart: a POST on /communication with the action read gives "POST
// /communication action=read".
std::string describe(const Route& route) {
  return std::string(boost::beast::http::to_string(route.method)) + " " + route.pattern +
         (route.action.empty() ? "" : " action=" + route.action) +
         (route.content_type.empty() ? "" : " " + route.content_type);
}

TEST(Routes, EveryProtectedRouteRefusesAMissingOrWrongToken) {
  TestServer server;
  const auto& routes = server.services().router.routes();
  int protected_routes = 0;
  for (const auto& route : routes) {
    if (route.require.level == Require::Level::open) continue;
    ++protected_routes;
    const auto probe = probe_for(route);
    // Four ways to lack a valid token: no header at all, an unknown token, another scheme, and the
    // right scheme with nothing after it.
    for (const auto& authorization : {std::string(), std::string("Bearer not-a-token"), std::string("Basic YWRtaW4="),
                                      std::string("Bearer ")}) {
      Headers headers;
      if (!authorization.empty()) headers.emplace_back("Authorization", authorization);
      const auto result = send(server, probe, headers);
      EXPECT_EQ(result.status, 401u) << describe(route) << " with '" << authorization << "'";
      EXPECT_FALSE(result.error().empty()) << describe(route);
    }
  }
  // Guards against an empty pass: if the filter above skipped nearly everything, the loop would
  // check little and still succeed.
  EXPECT_GE(protected_routes, 15);
}

TEST(Routes, EveryStaffRouteRefusesANonStaffToken) {
  TestServer server;
  const auto token = server.login("visitor");
  for (const auto& route : server.services().router.routes()) {
    if (route.require.level != Require::Level::staff) continue;
    const auto probe = probe_for(route);
    const auto result = send(server, probe, {{"Authorization", bearer(token)}});
    EXPECT_EQ(result.status, 403u) << describe(route);
    // The exact sentence separates this refusal from the one for a missing permission, which is
    // also a 403.
    EXPECT_EQ(result.error(), "Access denied: staff only.") << describe(route);
  }
}

TEST(Routes, EveryRouteWithAPermissionRefusesAStaffMemberWithoutIt) {
  TestServer server;
  const auto token = server.login("support");
  // Asked of the server instead of listed here, so the test follows the role when its permissions
  // change.
  const auto permissions = server.get("/auth/permissions", token).body_json()["permissions"];
  int checked = 0;
  for (const auto& route : server.services().router.routes()) {
    const auto& needed = route.require.permission;
    // Leaves out routes that need no permission and those this account may use; only the others
    // must refuse it.
    if (needed.empty() || std::find(permissions.begin(), permissions.end(), needed) != permissions.end()) continue;
    ++checked;
    const auto probe = probe_for(route);
    const auto result = send(server, probe, {{"Authorization", bearer(token)}});
    EXPECT_EQ(result.status, 403u) << describe(route);
    // The refusal has to name the missing permission.
    EXPECT_NE(result.error().find(needed), std::string::npos) << describe(route) << ": " << result.body;
  }
  EXPECT_GE(checked, 2);
}

// Catches a permission that is misspelled on a route or granted to no role: none of these accounts
// could then ever use the route.
TEST(Routes, EveryPermissionARouteNeedsIsOneTheRolesGrant) {
  TestServer server;
  std::set<std::string> granted;  // what the seeded roles grant, through their demo accounts
  for (const char* user : {"admin", "moderator", "support"}) {
    const auto answer = server.get("/auth/permissions", server.login(user)).body_json();
    for (const auto& name : answer["permissions"]) granted.insert(name.get<std::string>());
  }
  // Stops at once if the answers could not be read, so an empty set does not turn into one failure
  // per route.
  ASSERT_TRUE(granted.contains(std::string(permission::staff_access)));
  int named = 0;
  for (const auto& route : server.services().router.routes()) {
    if (route.require.permission.empty()) continue;
    ++named;
    EXPECT_TRUE(granted.contains(route.require.permission)) << describe(route) << " needs " << route.require.permission;
  }
  EXPECT_GE(named, 3);
}

TEST(Routes, UnknownPathsAndMethodsAreRefusedAsJson) {
  TestServer server;
  const auto token = server.login("admin");
  const auto unknown = server.get("/no/such/thing", token);
  EXPECT_EQ(unknown.status, 404u);
  EXPECT_FALSE(unknown.error().empty());
  EXPECT_EQ(server.get("/", "").status, 404u);
  EXPECT_EQ(server.call(verb::get, "/elsewhere").status, 404u);

  // The path exists but not for DELETE, so the answer is 405 instead of 404, and the Allow header
  // lists what it does accept.
  const auto wrong_method = server.del("/auth/me", token);
  EXPECT_EQ(wrong_method.status, 405u);
  EXPECT_EQ(wrong_method.header("allow"), "GET");

  const auto unknown_action = server.post("/communication", {{"action", "dance"}}, token);
  EXPECT_EQ(unknown_action.status, 400u);
  // The error repeats the action that was sent.
  EXPECT_NE(unknown_action.error().find("dance"), std::string::npos);
}

}  // namespace
}  // namespace tessaron::testing
