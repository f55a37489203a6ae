/*
 * Sends preflight and ordinary requests with chosen Origin and Host headers to a running
 * TestServer and checks the status and CORS headers of each answer. Every server lives for one
 * test, so an origin added in one is not allowed in another. The helper makes the OPTIONS
 * requests, and the rest go through the server's own call and get. The command line test needs no
 * server and hands argument vectors straight to the parser. The last test turns from origins to
 * host names.
 */
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// Asks what a browser asks before a cross-origin DELETE that carries a token and a content type.
// The path comes without its prefix: "/health" is sent as /api/v1/health.
HttpResult preflight(TestServer& server, const std::string& origin, const std::string& path) {
  return server.call(verb::options, "/api/v1" + path, std::nullopt,
                     {{"Origin", origin},
                      {"Access-Control-Request-Method", "DELETE"},
                      {"Access-Control-Request-Headers", "authorization,content-type"}});
}

TEST(Cors, PreflightFromAnAllowedOriginIsAnswered) {
  TestServer server;
  for (const char* origin : {"tessaron://localhost", "http://127.0.0.1:5174", "http://localhost:5174"}) {
    const auto result = preflight(server, origin, "/auth/sessions/others");
    EXPECT_EQ(result.status, 204u) << origin;
    EXPECT_EQ(result.header("access-control-allow-origin"), origin);
    EXPECT_EQ(result.header("access-control-allow-methods"), "GET, POST, DELETE");
    EXPECT_EQ(result.header("access-control-allow-headers"), "Authorization, Content-Type");
    // The allowed origin differs from one request to the next, so a shared cache must keep the
    // answers apart by Origin.
    EXPECT_EQ(result.header("vary"), "Origin");
  }
}

TEST(Cors, ActualRequestsEchoTheAllowedOriginOnSuccessAndFailure) {
  TestServer server;
  const auto health = server.call(verb::get, "/api/v1/health", std::nullopt, {{"Origin", shell_origin}});
  EXPECT_EQ(health.status, 200u);
  EXPECT_EQ(health.header("access-control-allow-origin"), shell_origin);
  EXPECT_EQ(health.header("vary"), "Origin");

  // No token goes along, so this gets past the origin check and ends in a 401.
  const auto refused = server.call(verb::get, "/api/v1/staff/access", std::nullopt, {{"Origin", shell_origin}});
  EXPECT_EQ(refused.status, 401u);
  EXPECT_EQ(refused.header("access-control-allow-origin"), shell_origin) << "so the page can read the status";
}

TEST(Cors, AnotherOriginGetsNoCorsHeadersAndIsRefused) {
  TestServer server;
  // Near misses beside a plain stranger: the opaque origin, a host that merely begins with an
  // allowed one, and an allowed host on port 5175 instead of 5174.
  for (const char* origin : {"http://evil.example", "null", "tessaron://localhost.evil", "http://127.0.0.1:5175"}) {
    const auto pre = preflight(server, origin, "/auth/login");
    EXPECT_EQ(pre.status, 403u) << origin;
    EXPECT_FALSE(pre.has_header("access-control-allow-origin")) << origin;
    const auto actual = server.call(verb::post, "/api/v1/auth/login",
                                    json{{"login", "admin"}, {"password", demo_password}}, {{"Origin", origin}});
    EXPECT_EQ(actual.status, 403u) << origin;
    EXPECT_FALSE(actual.has_header("access-control-allow-origin")) << origin;
    // Had the login been carried out before the origin was refused, its token would show up here.
    EXPECT_FALSE(actual.body_json().contains("token"));
  }
}

TEST(Cors, RequestsWithoutOriginWorkWithoutCorsHeadersAndNothingIsEverAWildcard) {
  TestServer server;
  const auto result = server.get("/health");
  EXPECT_EQ(result.status, 200u);
  EXPECT_FALSE(result.has_header("access-control-allow-origin"));
  // Present even when no Origin was sent, or a cached answer without CORS headers could be served
  // to an allowed page.
  EXPECT_EQ(result.header("vary"), "Origin");
  const auto pre = preflight(server, shell_origin, "/health");
  for (const auto& [name, value] : pre.headers) EXPECT_EQ(value.find('*'), std::string::npos) << name;
}

TEST(Cors, AnExtraOriginCanBeAllowed) {
  // The origin is appended, so the built-in ones must go on working, as the second request checks.
  TestServer server([](ServerOptions& options) { options.allowed_origins.push_back("http://127.0.0.1:4173"); });
  EXPECT_EQ(preflight(server, "http://127.0.0.1:4173", "/health").status, 204u);
  EXPECT_EQ(preflight(server, shell_origin, "/health").status, 204u);
}

TEST(Cors, TheCommandLineRefusesAWildcardOrTheOpaqueOrigin) {
  for (const char* origin : {"*", "null"}) {
    const char* argv[] = {"tessaron-devserver", "--allow-origin", origin};
    const auto command_line = parse_command_line(3, argv, "pw");
    EXPECT_FALSE(command_line.error.empty()) << origin;
  }
  const char* argv[] = {"tessaron-devserver", "--allow-origin", "http://127.0.0.1:4173"};
  const auto command_line = parse_command_line(3, argv, "pw");
  EXPECT_TRUE(command_line.error.empty()) << command_line.error;
  EXPECT_EQ(command_line.options.allowed_origins.back(), "http://127.0.0.1:4173");
}

TEST(Hosts, ALoopbackServerAnswersOnlyToLoopbackHostNames) {
  TestServer server;
  for (const char* host : {"127.0.0.1", "127.0.0.1:8787", "localhost:8787", "[::1]:8787"}) {
    EXPECT_EQ(server.call(verb::get, "/api/v1/health", std::nullopt, {{"Host", host}}).status, 200u) << host;
  }
  // The third name begins with a loopback address but is another host, and an empty Host is
  // refused as well. The path lies outside /api/v1, so the check has to cover the test routes too.
  for (const char* host : {"evil.example", "evil.example:8787", "127.0.0.1.evil.example", ""}) {
    const auto refused = server.call(verb::get, "/__test/requests", std::nullopt, {{"Host", host}});
    EXPECT_EQ(refused.status, 403u) << host;
    EXPECT_FALSE(refused.error().empty());
  }
}

}  // namespace
}  // namespace tessaron::testing
