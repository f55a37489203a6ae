#pragma once
// The devserver's game side: every instance of game_servers as a GameInstance,
// its folder under the data folder, its process started, stopped and reaped
// on the network thread, and the network's status made of them.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api_types.hpp"
#include "game_instance.hpp"

namespace tessaron {

class Database;

struct AgentOptions {
  std::filesystem::path data_folder;  // instances/<key>/ and run/<key>.pid beneath it
  std::filesystem::path simulator;    // the program an instance runs unless its command says otherwise
  std::chrono::milliseconds stop_grace{10'000};  // from "stop" to SIGKILL
  bool start_instances = true;                   // start the instances that were running
  // Launch commands to store for instances, by key; an empty one means the simulator again.
  std::vector<std::pair<std::string, std::vector<std::string>>> commands;
};

class InstanceAgent {
 public:
  InstanceAgent(boost::asio::io_context& io, Database& db, const SimClock& clock, AgentOptions options);
  // Kills and reaps whatever still runs.
  ~InstanceAgent();

  // Ends the processes of an earlier run, reads the instances, makes missing
  // folders and starts the instances that were running.
  void load();
  // Back to the database's instances: every process killed, every folder made anew.
  void reset();
  // Stops every process cleanly (SIGKILL after the grace), then calls `done`.
  void stop_all(std::function<void()> done);

  const std::vector<std::shared_ptr<GameInstance>>& instances() const { return instances_; }
  // The instance of `key`; 404 when there is none.
  GameInstance& get(std::string_view key);

  // A new instance: its row now, its folder right after (creating, then stopped or failed).
  void create(InstanceSettings settings);
  // "start", "restart", "stop", or "create" to retry a failed creation; 409 when the instance cannot.
  void act(GameInstance& instance, std::string_view action);

  // {state, onlinePlayers, maxPlayers, minecraftVersion, name, updatedAt} of the running instances.
  json network_status(std::int64_t now_ms) const;
  // The test controls may force the network's state; none: what the instances say.
  void force_network_state(std::optional<std::string> state) { forced_state_ = std::move(state); }

  std::filesystem::path instances_folder() const { return options_.data_folder / "instances"; }

 private:
  void provision(GameInstance& instance);
  void remember_running(const GameInstance& instance, bool running);
  void watch_children();
  void sample_every_second();
  void finish_stop_when_done();

  boost::asio::io_context& io_;
  Database& db_;
  const SimClock& clock_;
  AgentOptions options_;
  InstanceRuntime runtime_;
  std::vector<std::shared_ptr<GameInstance>> instances_;
  boost::asio::signal_set child_signals_;
  boost::asio::steady_timer sample_timer_;
  unsigned sample_count_ = 0;
  std::function<void()> stopped_;  // set while stop_all waits
  std::optional<std::string> forced_state_;
};

// Makes the folder of an instance: server.properties, eula.txt, world/, mods/,
// config/ and logs/latest.log; files already there are kept. Throws
// std::filesystem::filesystem_error.
void make_instance_folder(const std::filesystem::path& folder, const InstanceSettings& settings);

}  // namespace tessaron
