/*
 * Exercises the controls under /__test: injected faults, seeded chaos, a backend that is down, the
 * clock, the request log and the reset. The tests change a TestServer of their own through
 * control() and then watch ordinary REST calls for the effect. Where the server may close without
 * answering they use raw_status, because the normal client would throw. Faults are used up by the
 * calls they match, so the order of calls within a test matters. The last test needs no server and
 * checks the limits of the log on TestControl objects directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// Uses call because get and post would put /api/v1 in front of the path. No token is sent: the
// controls answer without a sign-in.
HttpResult control(TestServer& server, verb method, const std::string& path, const std::optional<json>& body = {}) {
  return server.call(method, "/__test" + path, body);
}

TEST(TestControl, FailsTheNextCallsOfAPathWithAStatus) {
  TestServer server;
  // A count of 2 covers the next two matching calls: both get 503 and the third is answered
  // normally. The short path "/health" matches the request for /api/v1/health.
  EXPECT_EQ(control(server, verb::post, "/faults", json{{"path", "/health"}, {"status", 503}, {"count", 2}}).status, 204u);
  // The Origin header is there for the check below: a browser hides a cross-origin reply from the
  // page unless the allow-origin header is present, even when the reply is an error.
  const auto first = server.call(verb::get, "/api/v1/health", std::nullopt, {{"Origin", shell_origin}});
  EXPECT_EQ(first.status, 503u);
  EXPECT_EQ(first.header("access-control-allow-origin"), shell_origin) << "a page must see the injected status";
  EXPECT_EQ(server.get("/health").status, 503u);
  EXPECT_EQ(server.get("/health").status, 200u);
}

// The fault has no count and is spent by a single call. The calls that must not match come first,
// so the later 500 also proves that neither of them used the fault up.
TEST(TestControl, FaultsMatchTheMethodAndTheWholePathAndSkipPreflights) {
  TestServer server;
  const auto token = server.login("admin");
  control(server, verb::post, "/faults", json{{"path", "/api/v1/auth/sessions"}, {"method", "GET"}, {"status", 500}});
  EXPECT_EQ(server.call(verb::options, "/api/v1/auth/sessions", std::nullopt,
                        {{"Origin", shell_origin}, {"Access-Control-Request-Method", "GET"}})
                .status,
            204u);
  // The 405 is the server's own answer; a match by prefix would have given the injected 500 here.
  EXPECT_EQ(server.get("/auth/sessions/others", token).status, 405u) << "another path";
  EXPECT_EQ(server.get("/auth/sessions", token).status, 500u);
  EXPECT_EQ(server.get("/auth/sessions", token).status, 200u);

  // Five failures are still due when the faults are deleted, so a 200 on the very next call shows
  // that they are gone.
  control(server, verb::post, "/faults", json{{"path", "/health"}, {"count", 5}});
  EXPECT_EQ(control(server, verb::delete_, "/faults").status, 204u);
  EXPECT_EQ(server.get("/health").status, 200u);
}

TEST(TestControl, AnswersABodyThatIsNotJson) {
  TestServer server;
  control(server, verb::post, "/faults", json{{"path", "/health"}, {"mode", "bad-json"}});
  const auto result = server.get("/health");
  // The status stays 200, so a client can notice this fault only by parsing the body.
  EXPECT_EQ(result.status, 200u);
  EXPECT_TRUE(result.body_json().is_discarded()) << result.body;
}

TEST(TestControl, AnswersAGivenJsonBodyAndRefusesAnAnswerWithoutOne) {
  TestServer server;
  const json hostile = {{"items", json::array({{{"id", 1}, {"attachment", "javascript:alert(1)"}}})}};
  // Set before the sign-in on purpose: the login call has another path and leaves the fault in
  // place for the call to /cases/tickets.
  control(server, verb::post, "/faults", json{{"path", "/cases/tickets"}, {"mode", "answer"}, {"body", hostile}});
  const auto token = server.login("support");
  const auto injected = server.get("/cases/tickets", token);
  EXPECT_EQ(injected.status, 200u);
  EXPECT_EQ(injected.body_json(), hostile);
  // The single fault is spent, so this call gets the server's real list.
  EXPECT_NE(server.get("/cases/tickets", token).body_json(), hostile);
  // "x" is valid JSON but a string, and an answer fault takes only an object.
  const auto refused = control(server, verb::post, "/faults", json{{"path", "/health"}, {"mode", "answer"}, {"body", "x"}});
  EXPECT_EQ(refused.status, 400u);
  EXPECT_EQ(refused.error(), "An answer fault needs its body, a JSON object.");
}

TEST(TestControl, AHungCallDoesNotHoldUpOthers) {
  TestServer server;
  control(server, verb::post, "/faults", json{{"path", "/staff/overview"}, {"mode", "hang"}, {"delayMs", 3000}});
  const auto token = server.login("admin");
  std::atomic<bool> hung_answered{false};
  // A plain variable is enough: the thread writes it, and the test reads it only after join(),
  // which orders the two.
  unsigned hung_status = 0;
  std::thread hung([&] {
    hung_status = server.get("/staff/overview", token).status;
    hung_answered = true;
  });
  // Gives the hung call time to reach the server. Without the pause the next call might be
  // answered before anything hangs, and the test would show nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server.get("/staff/access", token).status, 200u);
  EXPECT_FALSE(hung_answered) << "the hung call is still waiting while others are answered";
  hung.join();
  // A hang ends in a 504 once its delay of 3000 ms has passed.
  EXPECT_EQ(hung_status, 504u);
}

// One raw GET of a REST path: its status, or 0 when the connection closed unanswered.
unsigned raw_status(TestServer& server, const std::string& path) {
  const auto answer = send_raw(server.port(), "GET /api/v1" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  // No HTTP reply has the status 0, so it can stand for no answer; the request log uses the same
  // value.
  return answer ? answer->status : 0;
}

TEST(TestControl, DropsTheConnectionUnanswered) {
  TestServer server;
  control(server, verb::post, "/faults", json{{"path", "/health"}, {"mode", "drop"}});
  EXPECT_EQ(raw_status(server, "/health"), 0u);
  EXPECT_EQ(raw_status(server, "/health"), 200u);
  const auto log = control(server, verb::get, "/requests").body_json()["requests"];
  // Two entries although the controls were called as well: the log leaves out the /__test calls.
  // The oldest entry comes first.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["status"], 0) << "logged as unanswered";
}

// The outcome of 400 calls of /health under a chaos of `percent` with `seed`, hangs answered at once.
std::vector<unsigned> chaos_outcomes(TestServer& server, int percent, int seed) {
  control(server, verb::post, "/chaos", json{{"percent", percent}, {"seed", seed}, {"delayMs", 0}});
  std::vector<unsigned> outcomes;
  // The calls go one after another, so the nth outcome belongs to the nth call and two runs can be
  // compared item by item.
  for (int i = 0; i < 400; ++i) outcomes.push_back(raw_status(server, "/health"));
  return outcomes;
}

TEST(TestControl, ChaosFailsItsShareOfCallsInEveryWayAndRepeatsWithItsSeed) {
  TestServer server;
  const auto outcomes = chaos_outcomes(server, 30, 7);
  const auto counts = control(server, verb::get, "/chaos").body_json();
  // Posting the settings and reading the counts do not count as calls, so the figure is exactly
  // 400.
  EXPECT_EQ(counts["calls"], 400);
  // 30 percent of 400 is 120, and the bounds leave 40 on either side. With a fixed seed the number
  // does not vary from run to run.
  const auto failed = counts["failed"].get<int>();
  EXPECT_GT(failed, 80) << counts;
  EXPECT_LT(failed, 160) << counts;
  // An unreadable body still comes with a 200. If 120 calls failed and 20 of those were bad-json,
  // 100 outcomes would differ from 200.
  EXPECT_EQ(std::count_if(outcomes.begin(), outcomes.end(), [](unsigned s) { return s != 200; }),
            failed - counts["byKind"]["bad-json"].get<int>())
      << "every failure but the unreadable bodies shows in the status";
  // 0 is a dropped connection and 504 is how a hang ends, so this list also covers the failures
  // that are not plain statuses.
  for (const unsigned seen : {0u, 500u, 502u, 503u, 504u}) {
    EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), seen), outcomes.end()) << seen;
  }
  EXPECT_EQ(chaos_outcomes(server, 30, 7), outcomes) << "the same seed, the same run";
  EXPECT_NE(chaos_outcomes(server, 30, 8), outcomes);

  control(server, verb::post, "/chaos", json{{"percent", 0}});
  EXPECT_EQ(chaos_outcomes(server, 0, 7), std::vector<unsigned>(400, 200u));
  // Signs in while the chaos is at 0 percent; at 100 percent the login call could fail as well,
  // since only /staff/access is spared.
  const auto token = server.login("admin");
  // The inner braces make a JSON array with one path. A bare string is refused, as
  // RefusesMalformedFaults checks.
  control(server, verb::post, "/chaos", json{{"percent", 100}, {"spare", {"/api/v1/staff/access"}}});
  EXPECT_EQ(server.get("/staff/access", token).status, 200u) << "a spared path";
  EXPECT_EQ(control(server, verb::delete_, "/faults").status, 204u);
  EXPECT_EQ(server.get("/health").status, 200u) << "clearing the faults ends the chaos";
}

TEST(TestControl, ABackendDownDropsEveryCallAndSocketUntilItIsUp) {
  TestServer server;
  EXPECT_EQ(control(server, verb::post, "/down").status, 204u);
  EXPECT_EQ(raw_status(server, "/health"), 0u);
  // A fault lets preflights through, but a backend that is down must not answer them either.
  // send_raw gives nullopt for the closed connection.
  EXPECT_FALSE(send_raw(server.port(),
                        "OPTIONS /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: tessaron://localhost\r\n"
                        "Access-Control-Request-Method: GET\r\n\r\n"))
      << "no preflight answered either";
  // The upgrade request is complete and has an allowed origin, so only the down state explains the
  // missing answer.
  EXPECT_FALSE(send_raw(server.port(),
                        "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: tessaron://localhost\r\nConnection: Upgrade\r\n"
                        "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"))
      << "no WebSocket opened";
  EXPECT_EQ(control(server, verb::get, "/clock").status, 200u) << "the controls still answer";
  EXPECT_EQ(control(server, verb::post, "/up").status, 204u);
  EXPECT_EQ(server.get("/health").status, 200u);

  control(server, verb::post, "/down", json{{"spare", {"/staff/access"}}});
  EXPECT_EQ(raw_status(server, "/health"), 0u);
  // raw_status sends no token, so 401 is the expected reply; it proves that the call reached the
  // server's normal handling.
  EXPECT_EQ(raw_status(server, "/staff/access"), 401u) << "a spared path is answered";
  control(server, verb::delete_, "/faults");
  EXPECT_EQ(raw_status(server, "/health"), 200u) << "clearing the faults brings it up";
}

TEST(TestControl, RefusesMalformedFaults) {
  TestServer server;
  // Each body is wrong in one way. The large numbers catch a check made after narrowing:
  // 4294967496 is 2^32 + 200 and would become the valid status 200 in 32 bits, 4294967297 would
  // become a count of 1, and 2^64 - 1 would turn into -1 as a signed 64-bit delay.
  for (const auto& body : {json{{"status", 500}}, json{{"path", "health"}}, json{{"path", "/x"}, {"status", 99}},
                           json{{"path", "/x"}, {"mode", "explode"}}, json{{"path", "/x"}, {"count", 0}},
                           json{{"path", "/x"}, {"mode", 5}}, json{{"path", "/x"}, {"status", 4294967496ULL}},
                           json{{"path", "/x"}, {"count", 4294967297ULL}},
                           json{{"path", "/x"}, {"mode", "hang"}, {"delayMs", 18446744073709551615ULL}}}) {
    const auto result = control(server, verb::post, "/faults", body);
    EXPECT_EQ(result.status, 400u) << body;
    EXPECT_FALSE(result.error().empty());
  }
  // A percentage is required and must lie from 0 to 100. The other bodies break the rules for one
  // optional member each: a negative seed, a delay 1 ms over ten minutes, a spare that is no
  // array, and a spared path without its leading slash.
  for (const auto& body : {json::object(), json{{"percent", 101}}, json{{"percent", -1}}, json{{"percent", 30}, {"seed", -1}},
                           json{{"percent", 30}, {"delayMs", 600'001}}, json{{"percent", 30}, {"spare", "/health"}},
                           json{{"percent", 30}, {"spare", {"health"}}}}) {
    EXPECT_EQ(control(server, verb::post, "/chaos", body).status, 400u) << body;
  }
}

TEST(TestControl, RefusesAClockMoveThatWouldOverflowAndKeepsTheClock) {
  TestServer server;
  const auto before = control(server, verb::get, "/clock").body_json()["offsetMs"];
  // The first value is the largest signed 64-bit number: it fits the type but overflows once added
  // to the current time. The second does not fit at all, -1 would turn the clock back, and 1.5 is
  // not a whole number.
  for (const auto& advance : {json(9223372036854775807LL), json(18446744073709551615ULL), json(-1), json(1.5)}) {
    const auto result = control(server, verb::post, "/clock", json{{"advanceMs", advance}});
    EXPECT_EQ(result.status, 400u) << advance;
    EXPECT_FALSE(result.error().empty());
  }
  EXPECT_EQ(control(server, verb::get, "/clock").body_json()["offsetMs"], before);
  // Thirty days are 2,592,000,000 ms, more than a 32-bit int holds, hence the LL. A large but
  // sensible move must still pass.
  EXPECT_EQ(control(server, verb::post, "/clock", json{{"advanceMs", 30LL * 24 * 3'600'000}}).status, 200u);
}

TEST(TestControl, LogsEachRequestWithItsOriginButNotItsOwnCalls) {
  TestServer server;
  // Taken from the server's own clock, since that is what the log's times are compared with, and
  // set one second back so that no request falls before the limit.
  const auto start = control(server, verb::get, "/clock").body_json()["nowMs"].get<std::int64_t>() - 1000;
  server.call(verb::get, "/api/v1/health", std::nullopt, {{"Origin", shell_origin}});
  server.call(verb::get, "/api/v1/staff/overview?x=1");
  const auto log =
      control(server, verb::get, "/requests?since=" + std::to_string(start)).body_json()["requests"];
  ASSERT_EQ(log.size(), 2u) << log;
  EXPECT_EQ(log[0]["path"], "/api/v1/health");
  EXPECT_EQ(log[0]["method"], "GET");
  EXPECT_EQ(log[0]["origin"], shell_origin);
  EXPECT_EQ(log[0]["status"], 200);
  EXPECT_TRUE(log[0]["time"].is_string());
  EXPECT_EQ(log[1]["query"], "x=1");
  // A missing Origin header is logged as null, not as an empty string.
  EXPECT_TRUE(log[1]["origin"].is_null());
  EXPECT_EQ(log[1]["status"], 401);

  EXPECT_EQ(control(server, verb::delete_, "/requests").status, 204u);
  EXPECT_TRUE(control(server, verb::get, "/requests").body_json()["requests"].empty());
}

TEST(TestControl, ResetRestoresTheSeedAndEndsEverySession) {
  TestServer server;
  const auto seeded = server.database_fingerprint();
  const auto token = server.login("moderator");
  server.post("/communication", {{"action", "read"}}, token);
  // Makes sure the sign-in and the post really changed the database; otherwise the reset would
  // have nothing to undo.
  EXPECT_NE(server.database_fingerprint(), seeded);

  EXPECT_EQ(control(server, verb::post, "/reset").status, 204u);
  EXPECT_EQ(server.get("/staff/access", token).status, 401u);
  // The old token is dead after the reset, so a new sign-in is needed. Two unread notices are what
  // the seed holds for this account.
  const auto unread = server.get("/communication?notices=1", server.login("moderator")).body_json()["notices"];
  EXPECT_EQ(std::count_if(unread.begin(), unread.end(), [](const json& n) { return !n["read"]; }), 2);
}

TEST(TestControl, ResetPutsBackTheClockTheFaultsTheRateLimitsAndTheGameServer) {
  TestServer server;
  control(server, verb::post, "/clock", json{{"advanceMs", 3'600'000}});
  control(server, verb::post, "/faults", json{{"path", "/health"}, {"count", 10}});
  control(server, verb::post, "/game-server", json{{"state", "offline"}});
  const json wrong = {{"login", "admin"}, {"password", "not-it"}};
  // Six wrong passwords use up the limit, after which even the right password gets 429. The
  // assertion stops the test if the limit was not reached, because the later login would then
  // prove nothing.
  for (int i = 0; i < 6; ++i) server.post("/auth/login", wrong);
  ASSERT_EQ(server.post("/auth/login", {{"login", "admin"}, {"password", demo_password}}).status, 429u);

  ASSERT_EQ(control(server, verb::post, "/reset").status, 204u);
  EXPECT_EQ(control(server, verb::get, "/clock").body_json()["offsetMs"], 0);
  EXPECT_EQ(server.get("/health").status, 200u);
  const auto token = server.login("admin");
  // The state is polled because the instances need not be online yet when the reset has answered.
  EXPECT_TRUE(wait_until([&] { return server.get("/staff/game/server", token).body_json()["state"] == "online"; }))
      << "the seeded instances run again";
}

TEST(TestControl, ShowsWhetherAnAccountsSessionsWereRevoked) {
  TestServer server;
  const auto token = server.login("visitor");
  server.post("/auth/logout", json::object(), token);
  const auto sessions = control(server, verb::get, "/sessions?username=visitor").body_json()["sessions"];
  // Signing out keeps the session in the list and marks it as revoked, so one entry is expected
  // rather than none.
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["revoked"], true);
}

TEST(TestControl, IsAbsentWithoutTheFlagAndRefusedOffLoopback) {
  TestServer server([](ServerOptions& options) { options.test_control = false; });
  EXPECT_EQ(control(server, verb::post, "/reset").status, 404u);

  auto options = test_options();
  options.address = "0.0.0.0";
  EXPECT_THROW(Server{options}, std::runtime_error);
}

TEST(TestControl, TheRequestLogKeepsTheNewestEntriesWithinItsBytesAndItsCount) {
  const std::string long_query(4000, 'q');
  // The number goes in as the entry's time, so the times that come back from kept_times show which
  // entries survived.
  const auto entry = [&](int n, const std::string& query) {
    return LoggedRequest{n, "GET", "/health", query, std::nullopt, 200};
  };
  const auto kept_times = [](const TestControl& control) {
    std::vector<std::int64_t> times;
    for (const auto& logged : control.requests(0)) times.push_back(logged.time_ms);
    return times;
  };

  TestControl by_bytes(1000, 10'000);
  // Two queries of 4000 bytes fit in 10,000, a third would make 12,000. The oldest entries go
  // first, which leaves 4 and 5.
  for (int n = 1; n <= 5; ++n) by_bytes.log(entry(n, long_query));
  EXPECT_EQ(kept_times(by_bytes), (std::vector<std::int64_t>{4, 5})) << "two long entries fit in 10 000 bytes";
  for (int n = 6; n <= 30; ++n) by_bytes.log(entry(n, ""));
  // The 25 short entries plus long entry 5 make 26. Entry 4 had to go although the texts alone
  // would still fit, so an entry counts for more bytes than its strings.
  EXPECT_EQ(kept_times(by_bytes).size(), 26u) << "short ones after them push out the long ones only";

  // Here the byte limit is far away, so the count of 3 decides.
  TestControl by_count(3, 1'000'000);
  for (int n = 1; n <= 5; ++n) by_count.log(entry(n, ""));
  EXPECT_EQ(kept_times(by_count), (std::vector<std::int64_t>{3, 4, 5}));
  by_count.clear_log();
  by_count.log(entry(6, long_query));
  EXPECT_EQ(kept_times(by_count), (std::vector<std::int64_t>{6}));
}

}  // namespace
}  // namespace tessaron::testing
