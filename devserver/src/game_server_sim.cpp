/*
 * Derives a game server's player count and status from the time alone. online_players() adds
 * hashed noise per 5-second step to a daily sine curve, so equal times give equal counts and no
 * history is kept; status() joins that count with the state force_state() may have set.
 */
#include "game_server_sim.hpp"

#include <cmath>
#include <numbers>

#include "time_text.hpp"

namespace tessaron {
namespace {

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

int raw_count(std::int64_t step) {
  constexpr double day_steps = 86'400'000.0 / GameServerSim::step_ms;
  const double phase = 2.0 * std::numbers::pi * static_cast<double>(step) / day_steps;
  // The curve runs from 60 to 280 and the noise from -12 to 12, so 48 to 292 in all. Step 4320 of
  // the day's 17280 is the peak.
  const double curve = 170.0 + 110.0 * std::sin(phase);
  const int noise = static_cast<int>(mix(static_cast<std::uint64_t>(step)) % 25) - 12;
  return static_cast<int>(curve) + noise;
}

}  // namespace

int GameServerSim::online_players(std::int64_t now_ms) const {
  const std::int64_t step = now_ms / step_ms;
  int count = raw_count(step);
  // Never the same figure twice in a row, so every step shows movement.
  if (count == raw_count(step - 1)) ++count;
  return count < 0 ? 0 : (count > max_players ? max_players : count);
}

void GameServerSim::force_state(std::optional<std::string> state) {
  std::lock_guard lock(mutex_);
  forced_state_ = std::move(state);
}

json GameServerSim::status(std::int64_t now_ms) const {
  std::string state;
  {
    // Only the forced state is shared, so the count is worked out after the lock is released.
    std::lock_guard lock(mutex_);
    state = forced_state_.value_or("online");
  }
  return {{"name", "VELMORA Network"},
          {"state", state},
          {"onlinePlayers", state == "online" ? online_players(now_ms) : 0},
          {"maxPlayers", max_players},
          {"minecraftVersion", minecraft_version},
          {"updatedAt", iso_time(now_ms)}};
}

}  // namespace tessaron
