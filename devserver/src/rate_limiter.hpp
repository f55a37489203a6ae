#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace tessaron {

// Sliding-window limit: at most `max_events` events per key within `window_ms`.
class RateLimiter {
 public:
  RateLimiter(std::size_t max_events, std::int64_t window_ms);

  // Milliseconds until the key may act again, or nothing when it may now.
  std::optional<std::int64_t> blocked_for(const std::string& key, std::int64_t now_ms);
  void record(const std::string& key, std::int64_t now_ms);
  void forget(const std::string& key) { events_.erase(key); }
  void clear() { events_.clear(); }

 private:
  void expire(std::deque<std::int64_t>& times, std::int64_t now_ms) const;

  std::size_t max_events_;
  std::int64_t window_ms_;
  std::unordered_map<std::string, std::deque<std::int64_t>> events_;
};

}  // namespace tessaron
