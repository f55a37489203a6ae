/*
 * Runs one game server as a child process and derives its state from what it writes. start()
 * spawns it and begins a read on its output, errors and bridge; take_line() passes their lines to
 * read_console(), for lifecycle, versions and players, or to read_report(), for the bridge's
 * figures. try_reap() notices the end, and exited() settles on stopped, failed or a restart. The
 * members have no lock, and the object must be held by a shared_ptr, because the reads and the
 * kill timer take theirs from it.
 */
#include "game_instance.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/read.hpp>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "instance_process.hpp"

namespace tessaron {

namespace net = boost::asio;

namespace {

// Longer lines are cut here, so output without a line break cannot make `pending` grow without
// end.
constexpr std::size_t max_line_bytes = 8192;

// The message of a console line: what follows "]: " in "[12:00:00] [Server thread/INFO]: …".
std::string_view message_of(std::string_view line) {
  const auto mark = line.find("]: ");
  // A line without the mark gives an empty message, which read_console() ignores.
  return mark == std::string_view::npos ? std::string_view() : line.substr(mark + 3);
}

// The first word after `prefix` when the message begins with it.
std::optional<std::string> word_after(std::string_view message, std::string_view prefix) {
  if (message.rfind(prefix, 0) != 0) return std::nullopt;
  auto rest = message.substr(prefix.size());
  const auto word = rest.substr(0, rest.find(' '));
  if (word.empty()) return std::nullopt;
  return std::string(word);
}

// "Name joined the game" -> "Name"
std::optional<std::string> player_before(std::string_view message, std::string_view suffix) {
  // The <= also refuses a message that is only the suffix, which would give an empty name.
  if (message.size() <= suffix.size() || message.substr(message.size() - suffix.size()) != suffix) return std::nullopt;
  const auto name = message.substr(0, message.size() - suffix.size());
  // A name holds no space, so "<Ann> Bob joined the game" is not taken for a join.
  if (name.find(' ') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::string_view lifecycle_name(Lifecycle lifecycle) {
  switch (lifecycle) {
    case Lifecycle::creating: return "creating";
    case Lifecycle::starting: return "starting";
    case Lifecycle::running: return "running";
    case Lifecycle::stopping: return "stopping";
    case Lifecycle::stopped: return "stopped";
    case Lifecycle::failed: return "failed";
  }
  // Reached only by a value outside the enumerators. Without a default case, the compiler can warn
  // when a new one is not handled.
  return "failed";
}

// The lifecycle is read from the member `settings`, as the parameter has been moved from. A
// provisioned instance begins as stopped even when it has a recorded failure; one not provisioned
// is failed with such a record and creating without.
GameInstance::GameInstance(net::io_context& io, const SimClock& clock, const InstanceRuntime& runtime,
                           InstanceSettings instance_settings, std::filesystem::path instance_folder)
    : settings(std::move(instance_settings)),
      folder(std::move(instance_folder)),
      lifecycle(settings.provisioned ? Lifecycle::stopped : (settings.failure ? Lifecycle::failed : Lifecycle::creating)),
      io_(io),
      clock_(clock),
      runtime_(runtime),
      output_reader_(io),
      error_reader_(io),
      bridge_reader_(io),
      kill_timer_(io) {}

// A waiting read holds a shared_ptr to the object, so letting go of the outside pointers does not
// end a running server; kill() does, by closing the descriptors.
GameInstance::~GameInstance() { kill(); }

std::vector<std::string> GameInstance::command_line() const {
  // A configured command is used as it stands, so memory_mb and slow_start_ms only affect the
  // simulator: 2048 becomes "-Xmx2048M".
  if (!settings.command.empty()) return settings.command;
  std::vector<std::string> simulator{runtime_.simulator.string(), "-Xmx" + std::to_string(settings.memory_mb) + "M", "nogui"};
  if (slow_start_ms > 0) simulator.insert(simulator.end(), {"--startup-ms", std::to_string(slow_start_ms)});
  return simulator;
}

std::filesystem::path GameInstance::pid_file() const { return runtime_.run_folder / (settings.id + ".pid"); }

// Expects that no process is running, since pid_ and the descriptors are replaced. A failed spawn
// returns before touching them and leaves the reason in settings.failure.
void GameInstance::start() {
  ChildProcess child;
  try {
    child = spawn_in_group(command_line(), folder);
  } catch (const std::system_error& failure) {
    lifecycle = Lifecycle::failed;
    pending_action.reset();
    settings.failure = std::string("The server could not be started: ") + failure.what() + ".";
    return;
  }
  pid_ = child.pid;
  std::ofstream(pid_file()) << pid_ << "\n";
  input_ = std::move(child.input);
  // release() gives the descriptor to the asio object, which closes it from then on; without it
  // both owners would.
  output_reader_.descriptor.assign(std::exchange(child.output, FileDescriptor()).release());
  error_reader_.descriptor.assign(std::exchange(child.errors, FileDescriptor()).release());
  bridge_reader_.descriptor.assign(std::exchange(child.bridge, FileDescriptor()).release());
  // Half a line left from the last run would otherwise be joined to the first line of this one.
  for (auto* reader : {&output_reader_, &error_reader_, &bridge_reader_}) reader->pending.clear();
  stop_requested_ = false;
  lifecycle = Lifecycle::starting;
  settings.failure.reset();
  started_at_ = last_sample_at_ = std::chrono::steady_clock::now();
  // Without an earlier tick count, the first sample only sets a baseline, so the load of the old
  // process is not mixed in.
  last_cpu_ticks_.reset();
  cpu_percent_.reset();
  ram_bytes_.reset();
  output_ = OutputRing(output_capacity);
  // The start time makes the id differ from run to run, so output of two runs can be told apart.
  stream_ = settings.id + "-" + std::to_string(SimClock::system_ms());
  players_.clear();
  authenticated_.clear();
  bridge_ = {};
  read(output_reader_, Source::console);
  read(error_reader_, Source::console);
  read(bridge_reader_, Source::bridge);
}

void GameInstance::stop(bool then_start) {
  if (!has_process()) return;
  // The latest call decides about the restart, while "stop" is sent once: stop(true) followed by
  // stop(false) ends as stopped. Without a process, then_start has no effect.
  restart_requested_ = then_start;
  if (stop_requested_) return;
  stop_requested_ = true;
  lifecycle = Lifecycle::stopping;
  send_input("stop");
  kill_timer_.expires_after(runtime_.stop_grace);
  // The weak pointer keeps the timer from holding the instance alive. The signal goes to the whole
  // group, so helpers the server started end with it.
  kill_timer_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    auto self = weak.lock();
    if (!ec && self && self->has_process()) ::killpg(self->pid_, SIGKILL);
  });
}

// WNOHANG makes waitpid return 0 while the child runs, so a call too early changes nothing. The
// output can end shortly before the process does, in which case a later call has to collect it.
void GameInstance::try_reap() {
  if (!has_process()) return;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) exited(status);
}

// Bypasses exited(): no restart follows, and lifecycle, pending_action and the player list stay as
// they were.
void GameInstance::kill() {
  if (!has_process()) return;
  kill_and_reap(pid_);
  pid_ = -1;
  close_descriptors();
}

void GameInstance::exited(int wait_status) {
  ::killpg(pid_, SIGKILL);  // whatever the leader left behind in its group
  // The system may give a collected pid to another process, so it must not be used beyond this
  // point.
  pid_ = -1;
  kill_timer_.cancel();
  close_descriptors();
  players_.clear();
  authenticated_.clear();
  cpu_percent_.reset();
  ram_bytes_.reset();
  // After a requested stop the exit status does not matter, even when the kill timer ended the
  // process. Without a request every exit is a failure, including one with code 0.
  if (stop_requested_) {
    lifecycle = Lifecycle::stopped;
    pending_action.reset();
    if (restart_requested_) {
      // Cleared before start(), so one request gives one restart. pending_action stays "power"
      // until the Done line, or until the start fails.
      restart_requested_ = false;
      pending_action = "power";
      start();
    }
    return;
  }
  lifecycle = Lifecycle::failed;
  pending_action.reset();
  settings.failure = exit_sentence(wait_status);
}

void GameInstance::close_descriptors() {
  std::error_code ignored;
  // The error_code form does not throw, which matters because the destructor comes through here.
  std::filesystem::remove(pid_file(), ignored);
  input_ = FileDescriptor();
  for (auto* reader : {&output_reader_, &error_reader_, &bridge_reader_}) {
    boost::system::error_code closed;
    // Closing cancels a waiting read; its handler sees operation_aborted and returns without
    // try_reap().
    reader->descriptor.close(closed);
  }
}

// Adds the line break itself, so `line` should hold none. False means there is no input or the
// line was not written whole.
bool GameInstance::send_input(std::string_view line) {
  if (!input_) return false;
  const std::string text = std::string(line) + "\n";
  return ::write(input_.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool GameInstance::send_bridge(std::string_view line) {
  if (!bridge_reader_.descriptor.is_open()) return false;
  const std::string text = std::string(line) + "\n";
  // The bridge works both ways over one descriptor: this writes to the one that read() reads from.
  return ::write(bridge_reader_.descriptor.native_handle(), text.data(), text.size()) ==
         static_cast<ssize_t>(text.size());
}

void GameInstance::read(Reader& reader, Source source) {
  // The captured shared_ptr keeps the instance alive, and with it the reader, which is captured
  // only by reference.
  reader.descriptor.async_read_some(
      net::buffer(reader.buffer), [self = shared_from_this(), &reader, source](boost::system::error_code ec, std::size_t got) {
        if (ec) {
          // The end of the output comes with the process's end, or just before it.
          if (ec != net::error::operation_aborted) self->try_reap();
          return;
        }
        reader.pending.append(reader.buffer.data(), got);
        std::size_t begin = 0;
        // Hands on the complete lines and keeps the rest: "ab\ncd" gives "ab", begin becomes 3,
        // and "cd" waits for the next read.
        for (auto end = reader.pending.find('\n'); end != std::string::npos; end = reader.pending.find('\n', begin)) {
          std::string line = reader.pending.substr(begin, std::min(end - begin, max_line_bytes));
          if (!line.empty() && line.back() == '\r') line.pop_back();
          self->take_line(std::move(line), source);
          begin = end + 1;
        }
        reader.pending.erase(0, begin);
        // An unfinished line over the limit is passed on cut and the buffer emptied; what still
        // comes before its line break counts as a new line.
        if (reader.pending.size() > max_line_bytes) {
          self->take_line(reader.pending.substr(0, max_line_bytes), source);
          reader.pending.clear();
        }
        if (reader.descriptor.is_open()) self->read(reader, source);
      });
}

void GameInstance::take_line(std::string line, Source source) {
  // Any line from either source counts as a sign of life, even a report that cannot be parsed.
  last_heartbeat_ms_ = clock_.now_ms();
  if (source == Source::bridge) return read_report(line);
  // Must come before the append, which moves the text away.
  read_console(line);
  output_.append(std::move(line));
}

// The console protocol of a Fabric server: the versions, the Done line, joins and leaves.
void GameInstance::read_console(std::string_view line) {
  const auto message = message_of(line);
  if (message.empty()) return;
  // Counts only while starting, so the same message during a stop cannot bring the state back to
  // running.
  if (message.rfind("Done (", 0) == 0 && lifecycle == Lifecycle::starting) {
    lifecycle = Lifecycle::running;
    pending_action.reset();
  } else if (auto version = word_after(message, "Loading Minecraft ")) {
    minecraft_version_ = *version;
    if (const auto loader = message.find("with Fabric Loader "); loader != std::string_view::npos) {
      // 19 is the length of "with Fabric Loader "; what follows it, to the end of the line, is the
      // version.
      fabric_version_ = std::string(message.substr(loader + 19));
    }
  } else if (auto vanilla = word_after(message, "Starting minecraft server version ")) {
    minecraft_version_ = *vanilla;
  } else if (auto name = word_after(message, "UUID of player ")) {
    const auto is = message.find(" is ");
    // The console names the UUID before the join, so it is kept here until the join line looks it
    // up by name. The list holds 100 entries and drops the oldest.
    if (is != std::string_view::npos) authenticated_.push_back({*name, std::string(message.substr(is + 4))});
    if (authenticated_.size() > 100) authenticated_.erase(authenticated_.begin());
  } else if (auto joined = player_before(message, " joined the game")) {
    const auto known = std::find_if(authenticated_.begin(), authenticated_.end(), [&](auto& p) { return p.name == *joined; });
    players_.push_back({*joined, known == authenticated_.end() ? std::string() : known->uuid});
    events_.push_back({clock_.now_ms(), *joined, "join"});
  } else if (auto left = player_before(message, " left the game")) {
    const auto before = players_.size();
    std::erase_if(players_, [&](auto& p) { return p.name == *left; });
    // A leave is recorded only for a player who was on the list, so it has no event without a
    // join.
    if (players_.size() != before) events_.push_back({clock_.now_ms(), *left, "leave"});
  }
  while (events_.size() > event_capacity) events_.pop_front();
}

void GameInstance::read_report(std::string_view line) {
  // With exceptions off, broken JSON gives a discarded value, which is no object and ends the call
  // below.
  const auto report = nlohmann::json::parse(line, nullptr, false);
  if (!report.is_object()) return;
  auto number = [&](const char* name) -> std::optional<double> {
    const auto it = report.find(name);
    return it != report.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
  };
  // A figure that is missing or not a number becomes empty, so old values do not linger; the
  // version keeps its last value.
  bridge_.heap_used_mb = number("heapUsedMb");
  bridge_.heap_max_mb = number("heapMaxMb");
  bridge_.download_bps = number("downloadBps");
  bridge_.upload_bps = number("uploadBps");
  if (const auto it = report.find("bridgeVersion"); it != report.end() && it->is_string()) bridge_.version = *it;
}

std::optional<std::int64_t> GameInstance::uptime_seconds() const {
  if (!has_process()) return std::nullopt;
  // Counts from start(), not from the Done line, on a clock that changes of the system time do not
  // move.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_at_).count();
}

void GameInstance::sample(bool with_disk) {
  if (with_disk && settings.provisioned) disk_bytes_ = folder_bytes(folder);
  if (!has_process()) return;
  const auto sampled = sample_process(pid_);
  // A failed sample leaves the baseline alone, so the next percentage covers the longer span.
  if (!sampled) return;
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - last_sample_at_).count();
  if (last_cpu_ticks_ && seconds > 0) {
    // For example, 150 more ticks in 3 s at 100 ticks per second give 100 * 150 / 100 / 3 = 50
    // percent. One full core is 100, so several busy cores go beyond that.
    cpu_percent_ = 100.0 * static_cast<double>(sampled->cpu_ticks - *last_cpu_ticks_) /
                   static_cast<double>(clock_ticks_per_second()) / seconds;
  }
  last_cpu_ticks_ = sampled->cpu_ticks;
  last_sample_at_ = now;
  ram_bytes_ = sampled->resident_bytes;
}

std::string GameInstance::state() const {
  if (lifecycle == Lifecycle::running) return "online";
  if (lifecycle == Lifecycle::starting || lifecycle == Lifecycle::stopping) return "unavailable";
  // Covers creating, stopped and failed.
  return "offline";
}

}  // namespace tessaron
