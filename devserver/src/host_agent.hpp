#pragma once
// The host the devserver runs on, as the infrastructure agent reports it: the
// machine's figures from /proc and statvfs, the devserver's own managed units
// with their states and logs, the backups of the instances' folders (a
// .tar.zst made in the background), and the incidents of the last 24 hours.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api_types.hpp"

namespace tessaron {

class InstanceAgent;
class SimClock;

struct HostLogEntry {
  std::int64_t time_ms;
  std::string unit;
  std::string message;
  bool incident;  // a warning or a failure
};

class HostAgent {
 public:
  static constexpr std::int64_t incident_window_ms = 24LL * 3600 * 1000;

  HostAgent(const std::filesystem::path& data_folder, const SimClock& clock, const InstanceAgent& instances);
  // Waits for a backup that still runs.
  ~HostAgent();

  // {hostname, cpuPercent, ramBytes, ramLimitBytes, diskBytes, diskLimitBytes, uptimeSeconds, downloadBps, uploadBps}
  json metrics();
  json services() const;
  // The last backup run, or null.
  json backup() const;
  // "start", "stop" or "restart" a manageable unit; 404 for an unknown one, 409 when it cannot.
  void act(std::string_view unit, std::string_view action, const std::string& by);
  // Starts a backup in the background; 409 while one runs.
  void start_backup(const std::string& by);
  // The log of one unit (404 for an unknown one), or the incidents of the last 24 hours; oldest first.
  json log_of(std::string_view unit) const;
  json incidents();

  std::filesystem::path files_folder() const { return data_folder_ / "host" / "files"; }
  std::filesystem::path trash_folder() const { return data_folder_ / "host" / "trash"; }
  // Units as they start, no backup and no log; waits for a running backup first.
  void reset();

 private:
  struct Unit {
    std::string id, name;
    bool available, manageable;
    std::string autostart;
    bool active = true;
  };
  struct Sample {
    std::int64_t at_ms = 0;
    std::uint64_t cpu_busy = 0, cpu_total = 0, received = 0, sent = 0;
  };
  struct Backup {
    std::string state, name;
    std::int64_t time_ms;
  };

  static std::vector<Unit> initial_units();
  void log(const std::string& unit, std::string message, bool incident);
  void note_instance_failures();
  void run_backup(std::filesystem::path archive);

  std::filesystem::path data_folder_;
  const SimClock& clock_;
  const InstanceAgent& instances_;
  mutable std::mutex mutex_;  // the backup thread writes the log and the backup
  std::vector<Unit> units_;
  std::vector<HostLogEntry> log_;
  std::optional<Backup> backup_;
  std::thread backup_thread_;
  std::optional<Sample> last_sample_;
  std::optional<double> cpu_percent_, download_bps_, upload_bps_;
  std::vector<std::pair<std::string, std::string>> failures_seen_;  // instance key and failure text
};

}  // namespace tessaron
