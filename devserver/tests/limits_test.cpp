/*
 * Checks how the server refuses too much: failed sign-ins per account and per peer, large bodies
 * and headers, and connections that stall or idle. Each test starts its own TestServer, so the
 * counters begin empty, but within a test the order of attempts decides the outcome. Sign-in tests
 * go through attempt(), while tests that need a half-sent or oversized request write raw bytes or
 * hold a connection themselves. Some lower a limit through ServerOptions to reach it quickly, and
 * the lock-out test moves the server's clock instead of waiting.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

HttpResult attempt(TestServer& server, const std::string& login, const std::string& password) {
  return server.post("/auth/login", {{"login", login}, {"password", password}});
}

TEST(RateLimits, RepeatedFailuresForOneLoginAreRefusedWith429UntilTheWindowPasses) {
  TestServer server;
  // The fifth failure is still answered 401; the lock shows from the sixth attempt on, whatever
  // its password.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt(server, "admin", "guess").status, 401u);
  const auto blocked = attempt(server, "admin", demo_password);
  EXPECT_EQ(blocked.status, 429u) << "even the right password, while blocked";
  EXPECT_FALSE(blocked.error().empty());
  // In seconds, and at most the 15-minute window, which is 900.
  const int retry_after = std::stoi(blocked.header("retry-after"));
  EXPECT_GT(retry_after, 0);
  EXPECT_LE(retry_after, 15 * 60);
  EXPECT_EQ(attempt(server, "ADMIN", demo_password).status, 429u) << "the login is compared without case";
  // Refused attempts must neither prolong the lock nor add to the history; both are checked below.
  for (int i = 0; i < 10; ++i) attempt(server, "admin", "guess");

  EXPECT_EQ(attempt(server, "moderator", demo_password).status, 200u) << "other logins are not affected";

  // Advances by exactly what the first refusal announced, in milliseconds: 900 s would become
  // 900000. Had the later refusals extended the lock, the next sign-in would fail.
  server.call(verb::post, "/__test/clock", json{{"advanceMs", static_cast<std::int64_t>(retry_after) * 1000}});
  const auto signed_in = attempt(server, "admin", demo_password);
  ASSERT_EQ(signed_in.status, 200u);

  // The refusals of one lock-out leave one entry in the account's history.
  const auto events = server.get("/auth/audit", signed_in.body_json()["token"]).body_json()["events"];
  // Twelve attempts were refused by now (one, the upper-case one, then ten), yet they share a
  // single entry beside the five real failures.
  std::vector<std::string> actions;
  for (const auto& event : events) actions.push_back(event["action"]);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "Sign-in blocked: too many attempts"), 1);
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "Failed sign-in"), 5);
}

TEST(RateLimits, FailuresCountPerAccountWhetherNamedByUserNameOrEmail) {
  TestServer server;
  // Five failures spread over four spellings. A counter kept per spelling would reach two at most
  // and never lock the account.
  for (const char* login : {"admin", "admin@example.net", "Admin", "ADMIN@EXAMPLE.NET", "admin"}) {
    EXPECT_EQ(attempt(server, login, "guess").status, 401u) << login;
  }
  EXPECT_EQ(attempt(server, "admin@example.net", demo_password).status, 429u);
  EXPECT_EQ(attempt(server, "admin", demo_password).status, 429u);
}

TEST(RateLimits, ASuccessfulSignInClearsTheFailures) {
  TestServer server;
  for (int i = 0; i < 4; ++i) attempt(server, "support", "guess");
  EXPECT_EQ(attempt(server, "support", demo_password).status, 200u);
  // Without the clearing, the first of these would be the fifth failure and the second would
  // already get 429.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt(server, "support", "guess").status, 401u);
}

TEST(RateLimits, FailuresFromOnePeerAreLimitedAcrossLogins) {
  // With a limit of 3, the sign-in by admin must not be counted, or the third failure below would
  // be refused instead of answered 401. The logins differ so that no account limit comes into
  // play.
  TestServer server([](ServerOptions& options) { options.limits.peer_failures = 3; });
  EXPECT_EQ(attempt(server, "admin", demo_password).status, 200u) << "successes do not count";
  EXPECT_EQ(attempt(server, "a", "x").status, 401u);
  EXPECT_EQ(attempt(server, "b", "x").status, 401u);
  EXPECT_EQ(attempt(server, "c", "x").status, 401u);
  const auto blocked = attempt(server, "moderator", demo_password);
  EXPECT_EQ(blocked.status, 429u);
  EXPECT_TRUE(blocked.has_header("retry-after"));
  // The clock is not moved here, so only the reset can explain the sign-in that follows.
  const auto reset = server.call(verb::post, "/__test/reset");
  EXPECT_EQ(reset.status, 204u);
  EXPECT_EQ(attempt(server, "moderator", demo_password).status, 200u) << "a reset clears the limits";
}

TEST(RateLimits, WrongPasswordsOfKnownAccountsDoNotCountAgainstThePeer) {
  // Four failures against a peer limit of 2: if they counted, the third would get 429. The
  // repeated login fails only twice, well under its own limit of five.
  TestServer server([](ServerOptions& options) { options.limits.peer_failures = 2; });
  for (const char* login : {"support", "moderator", "visitor", "support"}) {
    EXPECT_EQ(attempt(server, login, "typo").status, 401u) << login;
  }
  EXPECT_EQ(attempt(server, "admin", demo_password).status, 200u) << "on loopback every client is this one peer";
}

TEST(BodyLimit, ADeclaredLengthAboveOneMebibyteIs413) {
  TestServer server;
  // Only one byte of the declared 2000000 is sent, so the 413 has to come from the header alone,
  // without waiting for the rest.
  const auto result = send_raw(server.port(),
                               "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "Content-Length: 2000000\r\n\r\n{");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413u);
  EXPECT_FALSE(result->error().empty());
}

TEST(BodyLimit, ABodyThatOutgrowsTheLimitIs413AndOneJustBelowIsRead) {
  TestServer server;
  const std::size_t limit = 1024 * 1024;
  const std::string prefix = R"({"login":"admin","password":")";
  // Builds a body of exactly `total` bytes; the 2 stands for the closing quote and brace. The
  // prefix is 29 bytes, so 1048576 takes 1048545 filler letters. A total below 31 would wrap
  // around, as the arithmetic is unsigned.
  auto body_of = [&](std::size_t total) { return prefix + std::string(total - prefix.size() - 2, 'p') + "\"}"; };

  const auto over = send_request(server.port(), verb::post, "/api/v1/auth/login", body_of(limit + 64 * 1024),
                                 {{"Content-Type", "application/json"}});
  EXPECT_EQ(over.status, 413u);

  // Exactly the limit, which is still accepted. The error text proves that the body was read and
  // parsed.
  const auto under = send_request(server.port(), verb::post, "/api/v1/auth/login", body_of(limit),
                                  {{"Content-Type", "application/json"}});
  EXPECT_EQ(under.status, 400u) << "read, then refused as an overlong password";
  EXPECT_EQ(under.error(), "The password is too long.");
}

TEST(Timeouts, AConnectionThatNeverFinishesItsHeadersIsClosed) {
  TestServer server([](ServerOptions& options) { options.limits.header_timeout = std::chrono::milliseconds(200); });
  // The blank line that ends the headers is left out, so the request never completes.
  const auto result = send_raw(server.port(), "GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  EXPECT_FALSE(result) << "closed without an answer";
}

TEST(Timeouts, AnIdleKeepAliveConnectionIsClosed) {
  // The same timeout also bounds the wait for the next request on a kept-open connection.
  TestServer server([](ServerOptions& options) { options.limits.header_timeout = std::chrono::milliseconds(200); });
  namespace net = boost::asio;
  net::io_context io;
  boost::beast::tcp_stream stream(io);
  stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
  const std::string request = "GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  net::write(stream, net::buffer(request));
  // Both reads share this buffer, since Beast may leave bytes in it that belong to the next
  // message.
  boost::beast::flat_buffer buffer;
  boost::beast::http::response<boost::beast::http::string_body> response;
  boost::beast::http::read(stream, buffer, response);
  EXPECT_EQ(response.result_int(), 200u);
  EXPECT_TRUE(response.keep_alive());
  boost::beast::error_code ec;
  // Nothing more was sent, so this blocks until the server closes. end_of_stream means a close
  // between messages; one in the middle of a response would give another error.
  boost::beast::http::read(stream, buffer, response, ec);
  EXPECT_EQ(ec, boost::beast::http::error::end_of_stream);
}

TEST(HeaderLimit, OversizedHeadersAre431) {
  TestServer server;
  // A single 32 KiB field exceeds the header limit, which has a status of its own, apart from the
  // 413 for bodies.
  const auto result = send_raw(server.port(), "GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " +
                                                  std::string(32 * 1024, 'h') + "\r\n\r\n");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 431u);
}

}  // namespace
}  // namespace tessaron::testing
