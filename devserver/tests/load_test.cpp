// The server under load: a sign-in flood, too many connections, no descriptors left.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crypto.hpp"
#include "test_client.hpp"

namespace tessaron::testing {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The median time of one argon2id verification on this machine now.
double one_hash_seconds() {
  const auto hash = crypto::hash_password(demo_password);
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    crypto::verify_password(hash, demo_password);
    times.push_back(seconds_since(start));
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

TEST(SignInFlood, AuthenticatedCallsAreAnsweredWhileHashesWaitAndAFullQueueGets503AtOnce) {
  // The sign-in limits have tests of their own; here they stay out of the way.
  TestServer server([](ServerOptions& options) { options.limits.login_failures = 1000; });
  const auto token = server.login("admin");
  const double one_hash = one_hash_seconds();

  // More sign-ins at once than the workers and their queue take (2 + 32).
  constexpr int flood_size = 130;
  std::vector<HttpResult> answers(flood_size);
  std::atomic<int> answered{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < flood_size; ++i) {
    flood.emplace_back([&, i] {
      answers[i] = server.post("/auth/login", {{"login", "admin"}, {"password", demo_password}});
      ++answered;
    });
  }
  // The first answer comes once the queue is full, or after the first hash.
  while (answered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  double slowest = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(server.get("/staff/access", token).status, 200u);
    slowest = std::max(slowest, seconds_since(start));
  }
  const int answered_meanwhile = answered;
  for (auto& thread : flood) thread.join();
  std::cout << "slowest authenticated call during the flood " << slowest * 1000 << " ms; one hash "
            << one_hash * 1000 << " ms\n";

  EXPECT_LT(answered_meanwhile, flood_size) << "the calls were measured while sign-ins still waited";
  // Behind the hashes on the network thread it would wait for dozens of them.
  EXPECT_LT(slowest, 3 * one_hash);
  int signed_in = 0, busy = 0;
  for (const auto& answer : answers) {
    if (answer.status == 200) ++signed_in;
    if (answer.status == 503) {
      ++busy;
      EXPECT_EQ(answer.header("retry-after"), "1");
      EXPECT_FALSE(answer.error().empty());
    }
  }
  EXPECT_EQ(signed_in + busy, flood_size) << "every sign-in is answered 200 or 503";
  EXPECT_GE(signed_in, 2);
  EXPECT_GE(busy, 1);
  EXPECT_EQ(server.get("/staff/access", token).status, 200u);
}

TEST(SignInFlood, GuessesStillBeingHashedCountAgainstTheAccountsLimit) {
  TestServer server;
  std::vector<unsigned> statuses(12);
  std::vector<std::thread> guesses;
  for (auto& status : statuses) {
    guesses.emplace_back([&] { status = server.post("/auth/login", {{"login", "admin"}, {"password", "guess"}}).status; });
  }
  for (auto& thread : guesses) thread.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401u), 5) << "five guesses per account, at once or not";
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429u), 7);
}

}  // namespace
}  // namespace tessaron::testing
