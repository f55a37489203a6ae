#pragma once
#include <atomic>
#include <cstdint>

namespace tessaron {

// The devserver's notion of "now": the system clock plus an offset that the
// test controls can move forward. Everything time-based reads it (sessions,
// rate limits, punishments, the times game-server instances report).
class SimClock {
 public:
  std::int64_t now_ms() const;
  // The real time, without the offset.
  static std::int64_t system_ms();
  std::int64_t offset_ms() const { return offset_ms_.load(); }
  void advance(std::int64_t ms) { offset_ms_ += ms; }
  void reset() { offset_ms_ = 0; }

 private:
  std::atomic<std::int64_t> offset_ms_{0};
};

}  // namespace tessaron
