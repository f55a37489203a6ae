/*
 * Runs the game servers listed in the database: it makes their folders, starts and stops their
 * processes, and derives the network status from them. The load method builds the in-memory list
 * from the rows, and act and create then change an instance and its row together. Two waits that
 * renew themselves, one on SIGCHLD and one on a one-second timer, reap ended processes and let a
 * pending stop_all finish. Handlers posted to the io_context capture this, so the agent must
 * outlive them.
 */
#include "instance_agent.hpp"

#include <signal.h>
#include <unistd.h>

#include <boost/asio/post.hpp>

#include <fstream>
#include <thread>

#include "database.hpp"
#include "instance_process.hpp"
#include "time_text.hpp"

namespace tessaron {

namespace fs = std::filesystem;
namespace net = boost::asio;

namespace {

// An existing file is never touched, so edits made in an instance folder survive later loads. A
// stream does not throw by itself, so its state is turned into the filesystem_error that provision
// catches.
void write_if_missing(const fs::path& file, const std::string& text) {
  if (fs::exists(file)) return;
  std::ofstream out(file);
  out << text;
  if (!out) throw fs::filesystem_error("cannot write", file, std::make_error_code(std::errc::io_error));
}

// Parsing is told not to throw: missing text, malformed JSON and anything but an array all give an
// empty command. Items that are not strings are skipped, so ["java", 7, "-jar"] becomes java and
// -jar.
std::vector<std::string> command_from(const std::optional<std::string>& text) {
  if (!text) return {};
  const auto parsed = json::parse(*text, nullptr, false);
  std::vector<std::string> command;
  if (parsed.is_array()) {
    for (const auto& item : parsed) {
      if (item.is_string()) command.push_back(item);
    }
  }
  return command;
}

// The process group a pid file of an earlier run names, if it still runs in an instance folder.
void end_orphan(const fs::path& pid_file, const fs::path& instances) {
  // Stays 0 when the file cannot be read or holds no number, and the check below then rejects it.
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  std::error_code ec;
  fs::remove(pid_file, ec);
  // Instances are spawned as leaders of their own group, so a pid that leads no group is not one
  // of them. A pid that is gone gives -1 here and is rejected as well.
  if (pid <= 1 || ::getpgid(pid) != pid) return;
  // The number may have been reused since the pid file was written. The working directory is the
  // second test: it has to begin with the instances folder before the group is killed.
  const auto cwd = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
  if (ec || cwd.string().rfind(instances.string(), 0) != 0) return;
  ::killpg(pid, SIGKILL);
  // Not our child: wait for it to go rather than reap it.
  for (int i = 0; i < 200 && process_running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Boost 1.74's signal_set installs its handler without SA_RESTART, so a child's
// end would interrupt blocking calls on other threads (EINTR); add the flag.
void restart_calls_after_sigchld() {
  // The current action is read first and only its flags are extended, so the handler that
  // signal_set installed stays in place. SA_NOCLDSTOP limits the signal to children that end,
  // leaving out those merely stopped or continued.
  struct sigaction action {};
  if (::sigaction(SIGCHLD, nullptr, &action) != 0) return;
  action.sa_flags |= SA_RESTART | SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &action, nullptr);
}

}  // namespace

// Can be repeated on a complete folder without changing it, which load relies on: it provisions
// every instance already marked as provisioned again at each start.
void make_instance_folder(const fs::path& folder, const InstanceSettings& settings) {
  fs::create_directories(folder.parent_path());
  fs::create_directory(folder);  // a file in its place fails here
  for (const char* sub : {"world", "mods", "config", "logs"}) fs::create_directory(folder / sub);
  // Written from the settings only the first time. A port or name changed in the database later
  // does not reach an existing file.
  write_if_missing(folder / "server.properties",
                   "# Minecraft server properties\n"
                   "motd=" + settings.name + "\n"
                   "server-port=" + std::to_string(settings.port) + "\n"
                   "max-players=" + std::to_string(settings.max_players) + "\n"
                   "level-name=world\n"
                   "online-mode=true\n"
                   "white-list=true\n");
  write_if_missing(folder / "eula.txt", "# Accepted when the instance was created\neula=true\n");
  write_if_missing(folder / "logs" / "latest.log", "");
}

// The runtime is built from options_ after the argument has been moved into it, so options_ must
// stay declared before runtime_.
InstanceAgent::InstanceAgent(net::io_context& io, Database& db, const SimClock& clock, AgentOptions options)
    : io_(io),
      db_(db),
      clock_(clock),
      options_(std::move(options)),
      runtime_{options_.simulator, options_.data_folder / "run", options_.stop_grace},
      child_signals_(io, SIGCHLD),
      sample_timer_(io) {
  // Has to follow the construction of child_signals_, because it amends the handler installed
  // there.
  restart_calls_after_sigchld();
  watch_children();
  sample_every_second();
}

// Instances are shared, so clearing the list alone would not guarantee that their processes end.
// They are killed explicitly.
InstanceAgent::~InstanceAgent() {
  for (auto& instance : instances_) instance->kill();
}

// The order matters: processes of an earlier run are ended before their folders are used again,
// and launch commands are stored before the rows are read, so that the SELECT already sees them.
// It appends to instances_, so the list must be empty on entry.
void InstanceAgent::load() {
  fs::create_directories(runtime_.run_folder);
  for (const auto& entry : fs::directory_iterator(runtime_.run_folder)) end_orphan(entry.path(), instances_folder());
  for (const auto& [key, command] : options_.commands) {
    // An empty command is stored as NULL, which command_from turns back into an empty command.
    db_.query("UPDATE game_servers SET command = ? WHERE id = ?",
              command.empty() ? std::optional<std::string>() : std::optional<std::string>(json(command).dump()), key)
        .run();
  }
  auto rows = db_.query(
      "SELECT id, name, kind, host, port, status_source, memory_mb, max_players, command, provisioned, failure, "
      "run_wanted FROM game_servers ORDER BY created_at, id");
  std::vector<std::shared_ptr<GameInstance>> wanted;
  while (rows.next()) {
    InstanceSettings settings{rows.text(0), rows.text(1), rows.text(2), rows.text(3), static_cast<int>(rows.integer(4)),
                              rows.text(5), static_cast<int>(rows.integer(6)), static_cast<int>(rows.integer(7)),
                              command_from(rows.optional_text(8)), rows.integer(9) != 0, rows.optional_text(10)};
    auto instance = std::make_shared<GameInstance>(io_, clock_, runtime_, std::move(settings),
                                                   instances_folder() / rows.text(0));
    if (instance->settings.provisioned) provision(*instance);
    // Being stopped at this point means that provisioning succeeded. An instance whose folder
    // could not be made is therefore not started, even if it ran before.
    if (rows.integer(11) != 0 && instance->lifecycle == Lifecycle::stopped) wanted.push_back(instance);
    instances_.push_back(std::move(instance));
  }
  if (options_.start_instances) {
    for (auto& instance : wanted) instance->start();
  }
}

// Processes are killed before their folders are deleted, so none of them writes into a tree being
// removed. Deletion errors are ignored, and load then creates whatever is missing.
void InstanceAgent::reset() {
  for (auto& instance : instances_) instance->kill();
  instances_.clear();
  std::error_code ignored;
  fs::remove_all(instances_folder(), ignored);
  forced_state_.reset();
  load();
}

// The reference stays valid while the instance is in the list, so do not keep it across a reset.
// The not_found call must not return, since no value follows it.
GameInstance& InstanceAgent::get(std::string_view key) {
  for (auto& instance : instances_) {
    if (instance->settings.id == key) return *instance;
  }
  not_found("No server has this key.");
}

void InstanceAgent::create(InstanceSettings settings) {
  for (const auto& instance : instances_) {
    if (instance->settings.id == settings.id) conflict("A server with the key " + settings.id + " exists already.");
  }
  // The port passed in by the caller is replaced by one above the highest in use, with 25565 as
  // the floor. The first instance gets 25566, and with 25566 and 25570 taken the next gets 25571,
  // so gaps are not filled.
  int port = 25565;
  for (const auto& instance : instances_) port = std::max(port, instance->settings.port);
  settings.port = port + 1;
  settings.provisioned = false;
  db_.query(
         "INSERT INTO game_servers (id, name, kind, host, port, status_source, memory_mb, max_players, provisioned, "
         "run_wanted, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)",
         settings.id, settings.name, settings.kind, settings.host, settings.port, settings.status_source,
         settings.memory_mb, settings.max_players, clock_.now_ms())
      .run();
  const auto key = settings.id;
  instances_.push_back(
      std::make_shared<GameInstance>(io_, clock_, runtime_, std::move(settings), instances_folder() / key));
  // The folder is made after the answer, so that a reader sees the instance creating first.
  net::post(io_, [this, weak = std::weak_ptr<GameInstance>(instances_.back())] {
    // If a reset has dropped the instance in the meantime, the weak pointer yields nothing and no
    // folder is made for it.
    if (auto instance = weak.lock()) provision(*instance);
  });
}

// Ends in stopped or failed, and records a failure both in memory and in the row. It overwrites
// the lifecycle, so call it only for an instance without a process.
void InstanceAgent::provision(GameInstance& instance) {
  try {
    make_instance_folder(instance.folder, instance.settings);
  } catch (const fs::filesystem_error& failure) {
    instance.lifecycle = Lifecycle::failed;
    instance.settings.provisioned = false;
    instance.set_failure("The instance folder could not be made: " + failure.code().message() + ".");
    db_.query("UPDATE game_servers SET provisioned = 0, failure = ? WHERE id = ?", *instance.failure(),
              instance.settings.id)
        .run();
    return;
  }
  // The row is written on the first success only; repeated calls from load skip it.
  if (!instance.settings.provisioned) {
    instance.settings.provisioned = true;
    instance.set_failure(std::nullopt);
    db_.query("UPDATE game_servers SET provisioned = 1, failure = NULL WHERE id = ?", instance.settings.id).run();
  }
  instance.lifecycle = Lifecycle::stopped;
}

// Stores what load should do next time. Only act calls this, not stop_all, so instances running at
// shutdown are started again by the next load.
void InstanceAgent::remember_running(const GameInstance& instance, bool running) {
  db_.query("UPDATE game_servers SET run_wanted = ? WHERE id = ?", running ? 1 : 0, instance.settings.id).run();
}

// All refusals come before the first change, so a conflict leaves the instance and its row as they
// were.
void InstanceAgent::act(GameInstance& instance, std::string_view action) {
  if (instance.settings.watched_only()) conflict("This server is run from the Halvarn panel.");
  if (stopped_) conflict("The devserver is stopping.");
  if (instance.pending_action) conflict("Another action on this server is still running.");
  const auto lifecycle = instance.lifecycle;
  if (action == "create") {
    if (instance.settings.provisioned || lifecycle != Lifecycle::failed) conflict("This server has been created already.");
    // Set at once rather than in the posted handler, so a second "create" arriving before it finds
    // the lifecycle no longer failed and is refused.
    instance.lifecycle = Lifecycle::creating;
    net::post(io_, [this, weak = instance.weak_from_this()] {
      if (auto self = weak.lock()) provision(*self);
    });
    return;
  }
  if (!instance.settings.provisioned) conflict("This server has not been created yet.");
  if (action == "start") {
    // A failed instance may be started too, provided its folder exists, for which the provisioned
    // check above stands.
    if (lifecycle != Lifecycle::stopped && lifecycle != Lifecycle::failed) conflict("The server is not stopped.");
    instance.pending_action = "power";
    instance.start();
    remember_running(instance, true);
    return;
  }
  if (lifecycle != Lifecycle::running) conflict("The server is not running.");
  instance.pending_action = "power";
  instance.stop(action == "restart");
  // A restart keeps the instance wanted although its process ends for a while; a plain stop clears
  // the mark.
  remember_running(instance, action == "restart");
}

// Setting stopped_ also makes act refuse new actions. The first check is posted, so `done` is not
// called from inside this method, even when no process is running.
void InstanceAgent::stop_all(std::function<void()> done) {
  stopped_ = std::move(done);
  for (auto& instance : instances_) instance->stop();
  net::post(io_, [this] { finish_stop_when_done(); });
}

void InstanceAgent::finish_stop_when_done() {
  if (!stopped_) return;
  for (const auto& instance : instances_) {
    if (instance->has_process()) return;
  }
  // The callback is taken out before it is called, so it runs once however many reaps follow. The
  // signal and timer handlers go on using the agent afterwards, so `done` must not destroy it
  // directly.
  auto done = std::exchange(stopped_, {});
  child_signals_.cancel();
  sample_timer_.cancel();
  done();
}

// A wait covers one delivery and is renewed by its handler. Several children ending close together
// may raise a single signal, which is why all instances are asked.
void InstanceAgent::watch_children() {
  child_signals_.async_wait([this](boost::system::error_code ec, int) {
    if (ec) return;
    // Each instance asks after its own pid only, so other children of the process stay theirs.
    for (auto& instance : instances_) instance->try_reap();
    finish_stop_when_done();
    watch_children();
  });
}

void InstanceAgent::sample_every_second() {
  sample_timer_.expires_after(std::chrono::seconds(1));
  sample_timer_.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    // The disk is measured on counts 0, 5, 10 and so on, so the first sample includes it and
    // walking the folders stays rare.
    const bool with_disk = sample_count_++ % 5 == 0;
    for (auto& instance : instances_) {
      // Reaping here as well picks up an ended process within about a second if its signal was
      // missed.
      instance->try_reap();
      instance->sample(with_disk);
    }
    finish_stop_when_done();
    sample_every_second();
  });
}

json InstanceAgent::network_status(std::int64_t now_ms) const {
  int online = 0, players = 0, slots = 0;
  json version = nullptr;
  for (const auto& instance : instances_) {
    if (instance->state() != "online") continue;
    ++online;
    players += static_cast<int>(instance->players().size());
    slots += instance->settings.max_players;
    // The first online instance in list order that knows its version decides; later ones do not
    // change it.
    if (version.is_null() && instance->minecraft_version()) version = *instance->minecraft_version();
  }
  // A forced state hides the real one but not the slots: with 12 players on 40 slots and "offline"
  // forced, the result is 0 players and 40 slots.
  const std::string state = forced_state_.value_or(online > 0 ? "online" : "offline");
  return {{"name", "VELMORA Network"},
          {"state", state},
          {"onlinePlayers", state == "online" ? players : 0},
          {"maxPlayers", slots},
          {"minecraftVersion", version},
          {"updatedAt", iso_time(now_ms)}};
}

}  // namespace tessaron
