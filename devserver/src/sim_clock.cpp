/*
 * Adds the movable offset to the system clock's milliseconds, so simulated time keeps running
 * between advances.
 */
#include "sim_clock.hpp"

#include <chrono>

namespace tessaron {

std::int64_t SimClock::system_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SimClock::now_ms() const { return system_ms() + offset_ms_.load(); }

}  // namespace tessaron
