#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api_types.hpp"

namespace tessaron {

class Router;

// A fault the next matching calls get instead of their answer.
struct Fault {
  enum class Kind { status, hang, bad_json, answer, drop };
  std::string path;                  // REST path without the query: "/health"
  std::optional<http::verb> method;  // none: any method
  Kind kind = Kind::status;
  unsigned status = 500;
  std::int64_t delay_ms = 60'000;  // for hang: how long before the answer
  json answer;                     // for answer: the JSON body sent with 200
  int remaining = 1;
};

// A share of every REST call failing in every way a fault can, each call
// drawn by a seeded random number so that a run repeats.
struct Chaos {
  int percent = 0;  // 0: off
  std::uint64_t seed = 1;
  std::int64_t delay_ms = 60'000;  // for the hangs among them
  std::vector<std::string> spared;  // REST paths left alone
};

// What the chaos has done since it began: calls seen, and failed by kind.
struct ChaosCounts {
  std::int64_t calls = 0;
  std::int64_t status = 0;
  std::int64_t hang = 0;
  std::int64_t bad_json = 0;
  std::int64_t drop = 0;
};

struct LoggedRequest {
  std::int64_t time_ms;
  std::string method;
  std::string path;
  std::string query;
  std::optional<std::string> origin;
  unsigned status;
};

// State behind the /__test/ controls: injected faults and the request log.
class TestControl {
 public:
  // The request log keeps the newest entries within both bounds.
  explicit TestControl(std::size_t log_entries = 20'000, std::size_t log_bytes = 8 * 1024 * 1024);

  void add_fault(Fault fault);
  void clear_faults();
  // Takes one use of the first fault that matches, if any, else draws one
  // from the chaos when it runs. OPTIONS never matches.
  std::optional<Fault> take_fault(http::verb method, std::string_view rest_path);

  // Starts the chaos afresh (counts at zero); a percent of 0 stops it.
  void start_chaos(Chaos chaos);
  Chaos chaos() const;
  ChaosCounts chaos_counts() const;

  // While down, every REST call and WebSocket upgrade but those of the
  // spared paths is dropped unanswered.
  void go_down(std::vector<std::string> spared);
  void come_up();
  bool down_for(std::string_view path) const;

  void log(LoggedRequest entry);
  std::vector<LoggedRequest> requests(std::int64_t since_ms) const;
  void clear_log();

 private:
  const std::size_t log_entries_;
  const std::size_t log_bytes_;
  std::size_t logged_bytes_ = 0;
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
  Chaos chaos_;
  ChaosCounts chaos_counts_;
  std::mt19937_64 chaos_random_;
  bool down_ = false;
  std::vector<std::string> down_spared_;
  std::deque<LoggedRequest> log_;
};

// Registers the /__test/ routes on their own router (paths relative to "/__test").
void register_test_control_routes(Router& router);

}  // namespace tessaron
