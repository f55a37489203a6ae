#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "api_types.hpp"

namespace tessaron {

// The network's game server as a simulation: the player count follows a daily
// curve with some noise and changes every few seconds of the simulation clock.
class GameServerSim {
 public:
  static constexpr int max_players = 500;
  static constexpr const char* minecraft_version = "1.21.4";
  static constexpr std::int64_t step_ms = 5'000;

  // {state, onlinePlayers, maxPlayers, minecraftVersion, name, updatedAt}
  json status(std::int64_t now_ms) const;
  int online_players(std::int64_t now_ms) const;

  // The test controls can force a state ("online", "offline" or anything else); none: online.
  void force_state(std::optional<std::string> state);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> forced_state_;
};

}  // namespace tessaron
