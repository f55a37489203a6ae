/*
 * Keeps a queue of event times under a key and answers from its length. Asking does not count as
 * an event, so callers pair blocked_for with record.
 */
#include "rate_limiter.hpp"

namespace tessaron {

RateLimiter::RateLimiter(std::size_t max_events, std::int64_t window_ms)
    : max_events_(max_events), window_ms_(window_ms) {}

// An event leaves exactly at the window's end. Times must be recorded in ascending order.
void RateLimiter::expire(std::deque<std::int64_t>& times, std::int64_t now_ms) const {
  while (!times.empty() && times.front() + window_ms_ <= now_ms) times.pop_front();
}

std::optional<std::int64_t> RateLimiter::blocked_for(const std::string& key, std::int64_t now_ms) {
  auto it = events_.find(key);
  if (it == events_.end()) return std::nullopt;
  expire(it->second, now_ms);
  if (it->second.empty()) {
    events_.erase(it);
    return std::nullopt;
  }
  if (it->second.size() < max_events_) return std::nullopt;
  // Free again when the oldest event that keeps the count at the limit leaves the window.
  const std::int64_t oldest = it->second[it->second.size() - max_events_];
  // With limit 2, window 1000 and events at 100, 300 and 400, the wait at 500 is 300 + 1000 - 500
  // = 800.
  return oldest + window_ms_ - now_ms;
}

void RateLimiter::record(const std::string& key, std::int64_t now_ms) {
  auto& times = events_[key];
  expire(times, now_ms);
  times.push_back(now_ms);
}

}  // namespace tessaron
