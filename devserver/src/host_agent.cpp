/*
 * Turns the kernel's counters, a fixed list of units and the instances' folder into the JSON a
 * console shows. metrics() compares the counters with an earlier sample to get rates, while act(),
 * the backups and instance failures all append to one log, from which log_of() and incidents()
 * select. A backup runs on its own thread, so the log and the backup record are shared under
 * mutex_; log() takes that mutex itself and must not be called with it held.
 */
#include "host_agent.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "instance_agent.hpp"
#include "sim_clock.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

namespace fs = std::filesystem;

// The first line of /proc/stat: busy and total jiffies of every CPU.
std::pair<std::uint64_t, std::uint64_t> cpu_times() {
  std::ifstream stat("/proc/stat");
  std::string label;
  stat >> label;
  std::uint64_t value = 0, total = 0, idle = 0;
  // Stops after eight fields, since the guest times that follow are already counted in user and
  // nice.
  for (int field = 0; field < 8 && stat >> value; ++field) {
    total += value;
    if (field == 3 || field == 4) idle += value;  // idle and iowait
  }
  return {total - idle, total};
}

// Bytes received and sent by every interface but loopback.
std::pair<std::uint64_t, std::uint64_t> network_bytes() {
  std::ifstream dev("/proc/net/dev");
  std::string line;
  std::uint64_t received = 0, sent = 0;
  while (std::getline(dev, line)) {
    const auto colon = line.find(':');
    // The two heading lines have no colon and drop out here.
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // Names are padded on the left, so "    lo" would not match "lo" without this.
    name.erase(0, name.find_first_not_of(' '));
    if (name == "lo") continue;
    std::istringstream fields(line.substr(colon + 1));
    std::uint64_t value = 0, in = 0, out = 0;
    for (int field = 0; field < 9 && fields >> value; ++field) {
      if (field == 0) in = value;
      if (field == 8) out = value;
    }
    received += in;
    sent += out;
  }
  return {received, sent};
}

// MemTotal and MemTotal - MemAvailable, in bytes.
std::pair<std::uint64_t, std::uint64_t> memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0, total = 0, available = 0;
  std::string unit;
  while (meminfo >> key >> kib) {
    // Takes the rest of the line, as some lines have no unit; reading one with >> would swallow
    // the next key there.
    std::getline(meminfo, unit);
    if (key == "MemTotal:") total = kib * 1024;
    if (key == "MemAvailable:") available = kib * 1024;
  }
  // The min keeps the unsigned subtraction from wrapping round if the available figure is the
  // larger.
  return {total - std::min(total, available), total};
}

double uptime_seconds() {
  std::ifstream uptime("/proc/uptime");
  double seconds = 0;
  uptime >> seconds;
  return seconds;
}

std::string hostname() {
  // Zero-filled and one byte longer than gethostname may use, so a name cut short still ends in a
  // null.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// A steady count for measuring elapsed time, not a date; it moves independently of the simulation
// clock.
std::int64_t real_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

json entry_json(const HostLogEntry& entry) {
  return {{"time", iso_time(entry.time_ms)}, {"unit", entry.unit}, {"message", entry.message}};
}

// Writes every file, folder and link beneath `folder` (links as links, never followed).
void archive_folder(const fs::path& folder, const fs::path& archive_path) {
  struct archive* out = archive_write_new();
  archive_write_add_filter_zstd(out);
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, archive_path.c_str()) != ARCHIVE_OK) {
    const std::string error = archive_error_string(out);
    archive_write_free(out);
    throw std::runtime_error(error);
  }
  std::vector<char> buffer(1 << 16);
  // A folder that may not be read is left out instead of ending the backup with an exception.
  for (const auto& item : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied)) {
    const auto status = item.symlink_status();
    struct archive_entry* entry = archive_entry_new();
    // Names start with the folder's own name: for /data/instances, the file
    // /data/instances/a/b.txt is stored as instances/a/b.txt.
    archive_entry_set_pathname(entry, fs::relative(item.path(), folder.parent_path()).c_str());
    archive_entry_set_perm(entry, static_cast<mode_t>(status.permissions()) & 07777);
    if (fs::is_symlink(status)) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, fs::read_symlink(item.path()).c_str());
    } else if (fs::is_directory(status)) {
      archive_entry_set_filetype(entry, AE_IFDIR);
    } else if (fs::is_regular_file(status)) {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The size goes into the header before any data, so a file that grows during the copy is cut
      // at this length.
      archive_entry_set_size(entry, static_cast<la_int64_t>(fs::file_size(item.path())));
    } else {
      // Sockets, pipes and devices have no content to store.
      archive_entry_free(entry);
      continue;
    }
    archive_write_header(out, entry);
    if (fs::is_regular_file(status)) {
      std::ifstream in(item.path(), std::ios::binary);
      // The last, short read fails but still delivers bytes, hence the gcount test: 70000 bytes
      // come as 65536 and then 4464.
      while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        archive_write_data(out, buffer.data(), static_cast<std::size_t>(in.gcount()));
      }
    }
    archive_entry_free(entry);
  }
  const bool closed = archive_write_close(out) == ARCHIVE_OK;
  // Copied before the free below, because the text belongs to the archive object.
  const std::string error = closed ? "" : archive_error_string(out);
  archive_write_free(out);
  if (!closed) throw std::runtime_error(error);
}

}  // namespace

// The clock and the instance agent are kept by reference and must outlive this object.
HostAgent::HostAgent(const fs::path& data_folder, const SimClock& clock, const InstanceAgent& instances)
    : data_folder_(data_folder), clock_(clock), instances_(instances), units_(initial_units()) {}

HostAgent::~HostAgent() {
  // Destroying a joinable std::thread ends the program, and the thread still uses this object's
  // members.
  if (backup_thread_.joinable()) backup_thread_.join();
}

std::vector<HostAgent::Unit> HostAgent::initial_units() {
  // The two flags are available and manageable; active keeps its default of true. The mail relay
  // is therefore active by its flag, but services() reports an unavailable unit as inactive and
  // dead whatever that flag says.
  return {
      {"tessaron-instances.service", "Instance agent", true, false, "enabled"},
      {"velmora-proxy.service", "Proxy (simulated)", true, true, "enabled"},
      {"velmora-database.service", "Database", true, true, "enabled"},
      {"velmora-backup.service", "Backup", true, true, "disabled"},
      {"velmora-mail.service", "Mail relay", false, false, ""},
  };
}

// The rates are null until a second call comes at least 200 ms after the first sample; memory,
// disk and uptime are read afresh each time.
json HostAgent::metrics() {
  const auto [busy, total] = cpu_times();
  const auto [received, sent] = network_bytes();
  const Sample now{real_ms(), busy, total, received, sent};
  // Figures from two samples at least a fifth of a second apart; a read sooner repeats the last ones.
  if (last_sample_ && now.at_ms - last_sample_->at_ms >= 200) {
    // For example, 500 ms apart with 50 of 200 jiffies busy and 40000 bytes received gives 25
    // percent and 80000 bytes per second.
    const double seconds = static_cast<double>(now.at_ms - last_sample_->at_ms) / 1000.0;
    const auto total_delta = now.cpu_total - last_sample_->cpu_total;
    cpu_percent_ = total_delta == 0 ? 0.0 : 100.0 * static_cast<double>(now.cpu_busy - last_sample_->cpu_busy) /
                                                 static_cast<double>(total_delta);
    download_bps_ = static_cast<double>(now.received - last_sample_->received) / seconds;
    upload_bps_ = static_cast<double>(now.sent - last_sample_->sent) / seconds;
  }
  // The base sample moves only when it has been used. If every call replaced it, a client asking
  // every 100 ms would never reach the 200 ms gap and the rates would stay frozen.
  if (!last_sample_ || now.at_ms - last_sample_->at_ms >= 200) last_sample_ = now;
  const auto [ram, ram_limit] = memory();
  struct statvfs disk {};
  // statvfs needs an existing path, which a fresh data folder may not be yet.
  fs::create_directories(data_folder_);
  ::statvfs(data_folder_.c_str(), &disk);
  const auto disk_limit = static_cast<std::uint64_t>(disk.f_blocks) * disk.f_frsize;
  // f_bfree includes the blocks reserved for root, so the used figure derived from it covers only
  // blocks really taken.
  const auto disk_free = static_cast<std::uint64_t>(disk.f_bfree) * disk.f_frsize;
  const auto optional = [](const std::optional<double>& value) { return value ? json(*value) : json(nullptr); };
  return {{"hostname", hostname()},
          {"cpuPercent", optional(cpu_percent_)},
          {"ramBytes", ram},
          {"ramLimitBytes", ram_limit},
          {"diskBytes", disk_limit - disk_free},
          {"diskLimitBytes", disk_limit},
          {"uptimeSeconds", static_cast<std::int64_t>(uptime_seconds())},
          {"downloadBps", optional(download_bps_)},
          {"uploadBps", optional(upload_bps_)}};
}

json HostAgent::services() const {
  json list = json::array();
  for (const auto& unit : units_) {
    list.push_back({{"id", unit.id},
                    {"name", unit.name},
                    {"available", unit.available},
                    {"state", unit.available ? (unit.active ? "active" : "inactive") : "inactive"},
                    {"substate", unit.available ? (unit.active ? "running" : "dead") : "dead"},
                    {"autostart", unit.autostart},
                    {"manageable", unit.manageable}});
  }
  return list;
}

json HostAgent::backup() const {
  const std::lock_guard lock(mutex_);
  if (!backup_) return nullptr;
  return {{"state", backup_->state}, {"time", iso_time(backup_->time_ms)}, {"name", backup_->name}};
}

// Changes only the unit's flag and the log. An unknown or unavailable unit is refused before one
// that is not manageable, and a stopped unit must be started, not restarted. The action must be
// one of the three words, as anything but "start" and "stop" is handled as a restart.
void HostAgent::act(std::string_view id, std::string_view action, const std::string& by) {
  const auto unit = std::find_if(units_.begin(), units_.end(), [&](const Unit& u) { return u.id == id; });
  if (unit == units_.end() || !unit->available) not_found("There is no such service on the host.");
  if (!unit->manageable) conflict("This service cannot be managed from the console.");
  if (action == "start" && unit->active) conflict("The service is running already.");
  if (action != "start" && !unit->active) conflict("The service is not running.");
  unit->active = action != "stop";
  const std::string done = action == "start" ? "Started" : action == "stop" ? "Stopped" : "Restarted";
  // A stop is logged as an incident, a start or restart is not.
  log(unit->id, done + " by " + by + ".", action == "stop");
}

void HostAgent::start_backup(const std::string& by) {
  const std::lock_guard lock(mutex_);
  if (backup_ && backup_->state == "running") conflict("A backup is running already.");
  // The previous thread must be joined before a new one is assigned. This cannot deadlock under
  // the lock: a state other than "running" means that thread has already finished its last locked
  // section.
  if (backup_thread_.joinable()) backup_thread_.join();
  const auto now = clock_.now_ms();
  std::string stamp = iso_time(now);
  // Keeps colons out of the file name: 12:30:05 becomes 12-30-05.
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  backup_ = Backup{"running", "instances-" + stamp + ".tar.zst", now};
  // Appends directly, since log() would lock mutex_ a second time.
  log_.push_back({now, "velmora-backup.service", "Backup " + backup_->name + " started by " + by + ".", false});
  const auto folder = data_folder_ / "backups";
  fs::create_directories(folder);
  backup_thread_ = std::thread([this, archive = folder / backup_->name] { run_backup(archive); });
}

// Archives without the lock, so the log and the backup state stay readable meanwhile, and takes it
// only to record the result.
void HostAgent::run_backup(fs::path archive) {
  const auto started_real = real_ms();
  std::string failure;
  try {
    archive_folder(instances_.instances_folder(), archive);
  } catch (const std::exception& error) {
    // An exception leaving a thread would end the program, so it becomes the failure text, and the
    // partial archive is removed.
    failure = error.what();
    std::error_code ignored;
    fs::remove(archive, ignored);
  }
  const std::lock_guard lock(mutex_);
  // Simulated start plus real duration: a backup begun at T that took 3000 ms ends at T + 3000,
  // even if the simulation clock was moved meanwhile. backup_ is still set here because reset()
  // joins this thread before clearing it.
  const auto finished = backup_->time_ms + (real_ms() - started_real);
  backup_->state = failure.empty() ? "completed" : "failed";
  log_.push_back({finished, "velmora-backup.service",
                  failure.empty() ? "Backup " + backup_->name + " completed." : "Backup failed: " + failure, !failure.empty()});
}

void HostAgent::log(const std::string& unit, std::string message, bool incident) {
  const std::lock_guard lock(mutex_);
  log_.push_back({clock_.now_ms(), unit, std::move(message), incident});
}

json HostAgent::log_of(std::string_view id) const {
  const auto unit = std::find_if(units_.begin(), units_.end(), [&](const Unit& u) { return u.id == id; });
  if (unit == units_.end() || !unit->available) not_found("There is no such service on the host.");
  const std::lock_guard lock(mutex_);
  json entries = json::array();
  for (const auto& entry : log_) {
    if (entry.unit == id) entries.push_back(entry_json(entry));
  }
  return entries;
}

// An instance's failure becomes an incident when the agent first sees it.
void HostAgent::note_instance_failures() {
  for (const auto& instance : instances_.instances()) {
    const auto& failure = instance->failure();
    // Keyed by instance and text, so a lasting failure is logged once and a different text from
    // the same instance counts as new.
    const std::pair<std::string, std::string> seen{instance->settings.id, failure.value_or("")};
    if (!failure || std::find(failures_seen_.begin(), failures_seen_.end(), seen) != failures_seen_.end()) continue;
    failures_seen_.push_back(seen);
    // The instance's id stands in for the unit name, which lets incidents() list the entry beside
    // those of the host units.
    log(seen.first, "Failed: " + seen.second, true);
  }
}

json HostAgent::incidents() {
  // Must come before the lock, because it logs through log(). Failures are thus noticed when
  // incidents are asked for and carry that time.
  note_instance_failures();
  const auto since = clock_.now_ms() - incident_window_ms;
  const std::lock_guard lock(mutex_);
  json entries = json::array();
  for (const auto& entry : log_) {
    if (entry.incident && entry.time_ms >= since) entries.push_back(entry_json(entry));
  }
  return entries;
}

void HostAgent::reset() {
  // Joined before locking: run_backup() needs mutex_ to finish, so waiting for it with the lock
  // held would never end.
  if (backup_thread_.joinable()) backup_thread_.join();
  const std::lock_guard lock(mutex_);
  units_ = initial_units();
  log_.clear();
  backup_.reset();
  failures_seen_.clear();
  std::error_code ignored;
  // Removes the files and trash folders under "host"; finished archives lie in "backups" and stay.
  fs::remove_all(data_folder_ / "host", ignored);
}

}  // namespace tessaron
