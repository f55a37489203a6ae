#pragma once
// One game-server instance as the devserver runs it: its settings, its child
// process and what the process tells on its console and through its Bridge.
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "confined_path.hpp"
#include "output_ring.hpp"
#include "sim_clock.hpp"

namespace tessaron {

// What survives a restart of the devserver: one row of game_servers.
struct InstanceSettings {
  std::string id;
  std::string name;
  std::string kind;
  std::string host;
  int port = 25565;
  std::string status_source;  // "minecraft": run from the Halvarn panel, not from here
  int memory_mb = 768;
  int max_players = 20;
  std::vector<std::string> command;  // empty: the simulator
  bool provisioned = false;
  std::optional<std::string> failure;

  bool watched_only() const { return status_source == "minecraft"; }
};

enum class Lifecycle { creating, starting, running, stopping, stopped, failed };
std::string_view lifecycle_name(Lifecycle lifecycle);

struct ConnectedPlayer {
  std::string name;
  std::string uuid;
};

struct PlayerEvent {
  std::int64_t time_ms;
  std::string player_name;
  std::string kind;  // "join" or "leave"
};

// What the instance's Bridge last reported.
struct BridgeReport {
  std::optional<double> heap_used_mb, heap_max_mb, download_bps, upload_bps;
  std::optional<std::string> version;
};

struct InstanceRuntime {
  std::filesystem::path simulator;
  std::filesystem::path run_folder;  // pid files, to find orphans of an earlier run
  std::chrono::milliseconds stop_grace;
};

class GameInstance : public std::enable_shared_from_this<GameInstance> {
 public:
  static constexpr std::size_t output_capacity = 10'000;  // lines
  static constexpr std::size_t event_capacity = 20;

  GameInstance(boost::asio::io_context& io, const SimClock& clock, const InstanceRuntime& runtime,
               InstanceSettings settings, std::filesystem::path folder);
  ~GameInstance();

  InstanceSettings settings;
  // Test controls only: the simulator's start-up takes this much longer.
  int slow_start_ms = 0;
  const std::filesystem::path folder;
  Lifecycle lifecycle;
  std::optional<std::string> pending_action;  // "power" while a power action runs

  // Starts the process; a program that cannot be run makes the instance failed.
  void start();
  // Asks the process to stop ("stop" on its console), SIGKILL after the grace.
  void stop(bool then_start = false);
  // After SIGCHLD: takes the exit status if the process has ended.
  void try_reap();
  // Ends the process at once, for resets and the agent's destructor.
  void kill();
  bool has_process() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // A line on the process's standard input (a console command).
  bool send_input(std::string_view line);
  // A line to the Bridge (the simulator's test controls).
  bool send_bridge(std::string_view line);

  // The output since the process started, its stream named by `stream`.
  const OutputRing& output() const { return output_; }
  const std::string& stream() const { return stream_; }
  const std::vector<ConnectedPlayer>& players() const { return players_; }
  const std::deque<PlayerEvent>& events() const { return events_; }
  const BridgeReport& bridge() const { return bridge_; }
  const std::optional<std::string>& minecraft_version() const { return minecraft_version_; }
  const std::optional<std::string>& fabric_version() const { return fabric_version_; }
  std::optional<std::int64_t> last_heartbeat_ms() const { return last_heartbeat_ms_; }
  std::optional<std::int64_t> uptime_seconds() const;
  const std::optional<std::string>& failure() const { return settings.failure; }
  void set_failure(std::optional<std::string> failure) { settings.failure = std::move(failure); }

  // Reads CPU and memory from /proc; `with_disk` also walks the folder.
  void sample(bool with_disk);
  std::optional<double> cpu_percent() const { return cpu_percent_; }
  std::optional<std::uint64_t> ram_bytes() const { return ram_bytes_; }
  std::optional<std::uint64_t> disk_bytes() const { return disk_bytes_; }

  // "online" while running, "unavailable" while starting or stopping, else "offline".
  std::string state() const;

 private:
  using Descriptor = boost::asio::posix::stream_descriptor;
  struct Reader {
    explicit Reader(boost::asio::io_context& io) : descriptor(io) {}
    Descriptor descriptor;
    std::array<char, 8192> buffer;
    std::string pending;
  };
  enum class Source { console, bridge };

  std::vector<std::string> command_line() const;
  void read(Reader& reader, Source source);
  void take_line(std::string line, Source source);
  void read_console(std::string_view line);
  void read_report(std::string_view line);
  void exited(int wait_status);
  void close_descriptors();
  std::filesystem::path pid_file() const;

  boost::asio::io_context& io_;
  const SimClock& clock_;
  const InstanceRuntime& runtime_;
  pid_t pid_ = -1;
  bool stop_requested_ = false;
  bool restart_requested_ = false;
  FileDescriptor input_;
  Reader output_reader_, error_reader_, bridge_reader_;  // the Bridge's socket is also written to
  boost::asio::steady_timer kill_timer_;

  OutputRing output_{output_capacity};
  std::string stream_;
  std::vector<ConnectedPlayer> players_;
  std::vector<ConnectedPlayer> authenticated_;  // UUID lines before the join line
  std::deque<PlayerEvent> events_;
  BridgeReport bridge_;
  std::optional<std::string> minecraft_version_, fabric_version_;
  std::optional<std::int64_t> last_heartbeat_ms_;
  std::chrono::steady_clock::time_point started_at_;
  std::optional<double> cpu_percent_;
  std::optional<std::uint64_t> ram_bytes_, disk_bytes_;
  std::optional<std::uint64_t> last_cpu_ticks_;
  std::chrono::steady_clock::time_point last_sample_at_;
};

}  // namespace tessaron
