// The server under load: a sign-in flood, too many connections, no descriptors left.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crypto.hpp"
#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace beast = boost::beast;
namespace net = boost::asio;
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
  // Another account: the flood's sessions push the admin's oldest out.
  const auto token = server.login("moderator");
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
  // Measured once the flood is in: the sign-ins the pool cannot take have had
  // their 503, those it took wait for their hashes.
  const auto& limits = server.services().options.limits;
  const auto queued = static_cast<int>(limits.password_workers + limits.password_queue);
  while (answered < flood_size - queued) std::this_thread::sleep_for(std::chrono::milliseconds(1));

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

// A kept-open connection to the server, without exceptions.
class Connection {
 public:
  explicit Connection(unsigned short port) : stream_(io_) {
    stream_.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port), error_);
    stream_.expires_after(std::chrono::seconds(5));
  }
  // GET /api/v1/health on this connection: its status, or 0 when the server closed it.
  unsigned health() {
    beast::http::request<beast::http::empty_body> request{beast::http::verb::get, "/api/v1/health", 11};
    request.set(beast::http::field::host, "127.0.0.1");
    beast::http::write(stream_, request, error_);
    beast::http::response<beast::http::string_body> response;
    if (!error_) beast::http::read(stream_, buffer_, response, error_);
    return error_ ? 0 : response.result_int();
  }

 private:
  net::io_context io_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  beast::error_code error_;
};

bool wait_until(const std::function<bool()>& condition) {
  for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

TEST(Connections, PastTheCapANewOneIsClosedAtOnceWhileTheOthersAreServed) {
  TestServer server([](ServerOptions& options) { options.limits.max_connections = 4; });
  std::vector<std::unique_ptr<Connection>> kept;
  for (int i = 0; i < 4; ++i) kept.push_back(std::make_unique<Connection>(server.port()));
  ASSERT_TRUE(wait_until([&] { return server.services().open_connections == 4; }));

  const auto start = Clock::now();
  EXPECT_EQ(Connection(server.port()).health(), 0u) << "the fifth is closed";
  EXPECT_LT(seconds_since(start), 2.0) << "at once, not after a time-out";
  for (auto& connection : kept) EXPECT_EQ(connection->health(), 200u);

  kept.pop_back();
  ASSERT_TRUE(wait_until([&] { return server.services().open_connections == 3; }));
  EXPECT_EQ(Connection(server.port()).health(), 200u) << "a freed place is taken again";
}

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int open_descriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

// A plain socket connected to the server; -1 when no descriptor is left.
int connect_to(unsigned short port, int fd = -1) {
  if (fd < 0) fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return fd;
}

TEST(Descriptors, WithNoneLeftTheServerPausesBetweenAcceptsInsteadOfSpinningAndSaysSoOnce) {
  std::ostringstream log;
  auto* const stderr_buffer = std::cerr.rdbuf(log.rdbuf());
  double cpu_share = 1;
  {
    // Its own cap out of the way: the descriptors run out first.
    TestServer server([](ServerOptions& options) { options.limits.max_connections = 100'000; });
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    const int spare = ::socket(AF_INET, SOCK_STREAM, 0);
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(open_descriptors() + 40);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

    // Both ends live in this process: connect until no descriptor is left,
    // then one more with the spare socket, which the server cannot accept.
    std::vector<int> clients;
    for (int fd; (fd = connect_to(server.port())) >= 0;) clients.push_back(fd);
    connect_to(server.port(), spare);
    clients.push_back(spare);

    const auto wall_start = Clock::now();
    const double cpu_start = process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    cpu_share = (process_cpu_seconds() - cpu_start) / seconds_since(wall_start);

    for (const int fd : clients) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(server.get("/health").status, 200u) << "accepting again once descriptors are free";
  }
  std::cerr.rdbuf(stderr_buffer);
  std::cout << "CPU over the episode: " << cpu_share * 100 << " % of its wall time\n";
  EXPECT_LT(cpu_share, 0.2);
  const std::string lines = log.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines.substr(0, 2000);
  EXPECT_NE(lines.find("accept failed"), std::string::npos);
}

}  // namespace
}  // namespace tessaron::testing
