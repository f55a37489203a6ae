// tessaron-minecraft-sim: a stand-in for a Fabric Minecraft server on its
// console. Started in an instance folder (as `java -jar server.jar nogui`
// would be), it prints the server's start-up, joins and leaves of simulated
// players and a trickle of lines, in the server's log format and in UTC, to
// standard output and logs/latest.log, and answers the console commands list,
// say, help, save-all and stop on standard input.
//
// With TESSARON_BRIDGE_FD set it also plays the instance's Bridge on that
// descriptor: a JSON line with the heap and the traffic every two seconds,
// and it takes the test controls "burst N" (N lines at once) and "crash".
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* minecraft_version = "1.21.4";
constexpr const char* fabric_version = "0.16.10";
constexpr const char* bridge_version = "1.4.2";

std::ofstream latest_log;
std::mt19937_64 random_engine{std::random_device{}()};

// Both ends can come up, and low must not be above high.
int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_engine); }

std::string utc_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  // Eight characters and the closing null fit well within 16.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &parts);
  return text;
}

// Writes the same line to the console and the log, both buffered, so it shows only after flush()
// or when a buffer fills. A message with line breaks gets the prefix on its first line only, as
// the mod list in start_up() does.
void say(const std::string& thread, const std::string& level, const std::string& message) {
  const std::string line = "[" + utc_clock() + "] [" + thread + "/" + level + "]: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  // The stream tests false when the log could not be opened; the console output goes on without
  // it.
  if (latest_log) latest_log << line;
}

void info(const std::string& message) { say("Server thread", "INFO", message); }

void flush() {
  std::fflush(stdout);
  if (latest_log) latest_log.flush();
}

// server.properties as the instance folder has it; what is missing keeps its default.
struct Properties {
  int max_players = 20;
  std::string motd = "A Minecraft Server";
  std::string level = "world";
};

// Without the file the loop never runs and the defaults stand. A key given twice keeps its last
// accepted value. Only the first '=' splits, so "motd=a=b" gives "a=b", and spaces around key or
// value are kept.
Properties read_properties() {
  Properties properties;
  std::ifstream file("server.properties");
  std::string line;
  while (std::getline(file, line)) {
    const auto equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const auto key = line.substr(0, equals);
    const auto value = line.substr(equals + 1);
    // Text that is no number reads as 0 and becomes 1, so there is always at least one slot; 5000
    // becomes 1000.
    if (key == "max-players") properties.max_players = std::clamp(std::atoi(value.c_str()), 1, 1000);
    if (key == "motd") properties.motd = value;
    if (key == "level-name" && !value.empty()) properties.level = value;
  }
  return properties;
}

// The line must match to the letter: a space or a carriage return at its end makes it another
// line. A missing file counts as not accepted.
bool eula_accepted() {
  std::ifstream file("eula.txt");
  std::string line;
  while (std::getline(file, line)) {
    if (line == "eula=true") return true;
  }
  return false;
}

// -Xmx768M as java takes it; 1024 MiB without one.
int heap_limit_mb(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-Xmx", 0) == 0 && arg.size() > 5) {
      // The number starts after the four characters of "-Xmx": "-Xmx2G" reads 2 and returns 2048,
      // "-Xmx768M" returns 768.
      const int value = std::atoi(arg.c_str() + 4);
      const char unit = arg.back();
      if (unit == 'G' || unit == 'g') return value * 1024;
      if (value > 0) return value;
    }
  }
  return 1024;
}

// --startup-ms N: a longer world preparation, so a test can watch "starting".
int extra_startup_ms(int argc, char** argv) {
  // Stops one short of the end, so that argv[i + 1] is an argument. The wait is held between none
  // and one minute.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--startup-ms") return std::clamp(std::atoi(argv[i + 1]), 0, 60'000);
  }
  return 0;
}

// Set in main before the simulator runs and read once, in start_up().
int startup_delay_ms = 0;

// Derives the id from the name alone, so a player who comes back in the same run has the same one.
// The second hash supplies digits the first does not cover; the fixed 4 and a put the version and
// variant marks of a random UUID in their places. The 36 characters and the null fit in text.
std::string uuid_of(const std::string& name) {
  const auto hash = std::hash<std::string>()(name);
  const auto other = std::hash<std::string>()(name + "#");
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(hash >> 32),
                static_cast<unsigned>(hash & 0xffff), static_cast<unsigned>((hash >> 16) & 0xfff),
                static_cast<unsigned>(other & 0xfff), static_cast<unsigned long long>(other >> 16 & 0xffffffffffffULL));
  return text;
}

const std::vector<std::string> first_names = {
    "Aldric", "Brenna", "Caspian", "Dagny",  "Eirik",  "Fenna",  "Gunnar", "Halla",  "Ivor",   "Jorunn",
    "Kestrel", "Liv",   "Magnus",  "Nessa",  "Odin",   "Petra",  "Quill",  "Runa",   "Sigrid", "Torvald",
    "Ulla",   "Vidar",  "Wren",    "Ylva",   "Zephyr", "Astrid", "Bjorn",  "Calla",  "Dain",   "Elke"};

// Plays the server on one thread: run() prints the start-up, then a poll loop serves the timed
// events, the console and the Bridge in turn. As nothing runs side by side, online_ and stopped_
// need no lock, but a slow step holds up all the others.
class Simulator {
 public:
  Simulator(Properties properties, int heap_max_mb, int bridge_fd)
      : properties_(std::move(properties)), heap_max_mb_(heap_max_mb), bridge_fd_(bridge_fd) {}

  int run() {
    start_up();
    // Due at once, so the Bridge gets its first figures on the first turn of the loop.
    auto next_report = Clock::now();
    auto next_player = Clock::now() + std::chrono::milliseconds(between(800, 2000));
    auto next_trickle = Clock::now() + std::chrono::milliseconds(between(2000, 5000));
    std::string input, bridge_input;
    bool stdin_open = true;
    while (!stopped_) {
      const auto now = Clock::now();
      if (now >= next_player) {
        move_players();
        // Counted from now, not from the missed deadline, so a long delay is followed by one event
        // and not by a burst of overdue ones.
        next_player = now + std::chrono::milliseconds(between(2000, 7000));
      }
      if (now >= next_trickle) {
        trickle();
        next_trickle = now + std::chrono::milliseconds(between(3000, 8000));
      }
      if (now >= next_report) {
        report();
        next_report = now + std::chrono::seconds(2);
      }
      // Has to come before the poll, or lines printed in this turn could sit in the buffers for as
      // long as it sleeps.
      flush();
      const auto wait = std::min({next_player, next_trickle, next_report}) - Clock::now();
      // poll skips a negative descriptor and reports no events for it, so a closed console or an
      // absent Bridge drops out while the array keeps its shape.
      pollfd fds[2] = {{stdin_open ? 0 : -1, POLLIN, 0}, {bridge_fd_, POLLIN, 0}};
      // A deadline that has just passed makes the wait negative, which poll would take as "wait
      // forever"; hence the floor of 0.
      const int timeout = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
      // A timeout or an interrupted call: back to the top, where the deadlines are checked.
      if (::poll(fds, 2, timeout) <= 0) continue;
      // The end of standard input only stops the listening; the simulated server goes on until
      // "stop" or "crash".
      if (fds[0].revents) stdin_open = read_lines(0, input, [this](const std::string& line) { command(line); });
      if (fds[1].revents && !read_lines(bridge_fd_, bridge_input, [this](const std::string& line) { control(line); })) {
        bridge_fd_ = -1;
      }
    }
    flush();
    return 0;
  }

 private:
  // Reads what is there and hands on each whole line; false at the end of the input.
  static bool read_lines(int fd, std::string& pending, const std::function<void(const std::string&)>& take) {
    char buffer[4096];
    const auto got = ::read(fd, buffer, sizeof buffer);
    // An error counts as the end too. An unfinished last line stays in pending and is not handed
    // on.
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    // One read may bring several lines or part of one: "li" waits in pending until "st\n" arrives,
    // and then take gets "list".
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      take(line);
    }
    return true;
  }

  // The fixed pauses add up to 120 + 150 + 4 * 60 = 510 ms, and startup_delay_ms comes on top.
  // Commands sent meanwhile wait unread until the loop starts, and the time in the "Done" line is
  // the time really spent.
  void start_up() {
    const auto began = Clock::now();
    say("main", "INFO", std::string("Loading Minecraft ") + minecraft_version + " with Fabric Loader " + fabric_version);
    say("main", "INFO", "Loading 3 mods:\n\t- fabric-api 0.119.2\n\t- java 21\n\t- velmora-bridge " +
                            std::string(bridge_version));
    say("main", "INFO", "Environment: Environment[sessionHost=https://sessionserver.mojang.com, name=PROD]");
    pause(120);
    info(std::string("Starting minecraft server version ") + minecraft_version);
    info("Loading properties");
    info("Default game type: SURVIVAL");
    info("Starting Minecraft server on *:25565");
    info("Using epoll channel type");
    pause(150);
    info("Preparing level \"" + properties_.level + "\"");
    for (int percent : {0, 24, 68, 100}) {
      pause(60);
      say("Worker-Main-1", "INFO", "Preparing spawn area: " + std::to_string(percent) + "%");
    }
    pause(startup_delay_ms);
    say("VelmoraBridge", "INFO", std::string("Bridge ") + bridge_version + " connected to the network");
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    char done[96];
    std::snprintf(done, sizeof done, "Done (%.3fs)! For help, type \"help\"", seconds);
    info(done);
    flush();
  }

  static void pause(int ms) {
    // Lets a reader see the lines so far while the process sleeps, not after it.
    flush();
    ::usleep(static_cast<useconds_t>(ms) * 1000);
  }

  void join(const std::string& name) {
    online_.push_back(name);
    say("User Authenticator #" + std::to_string(between(1, 4)), "INFO", "UUID of player " + name + " is " + uuid_of(name));
    info(name + "[/127.0.0.1:" + std::to_string(between(40000, 60000)) + "] logged in with entity id " +
         std::to_string(between(100, 9000)) + " at (" + std::to_string(between(-200, 200)) + ".5, 64.0, " +
         std::to_string(between(-200, 200)) + ".5)");
    info(name + " joined the game");
  }

  void leave(std::size_t index) {
    // A copy, because the erase below removes the element the name comes from.
    const std::string name = online_[index];
    online_.erase(online_.begin() + static_cast<long>(index));
    info(name + " lost connection: Disconnected");
    info(name + " left the game");
  }

  // One join or one leave, drifting around a third of the slots.
  void move_players() {
    const int count = static_cast<int>(online_.size());
    const int target = std::max(1, properties_.max_players / 3);
    // With 20 slots the target is 6 and the draw runs from 0 to 12. At 6 players 7 of the 13 draws
    // mean a join, at 12 only one does, and at 13 none. An empty server always gets a join, so
    // leave() is called with a player to pick.
    const bool joining = count == 0 || (count < properties_.max_players && between(0, 2 * target) >= count);
    if (!joining) return leave(static_cast<std::size_t>(between(0, count - 1)));
    // Names are drawn blindly and may be taken; after ten misses this turn passes without a join.
    for (int tries = 0; tries < 10; ++tries) {
      std::string name = first_names[static_cast<std::size_t>(between(0, static_cast<int>(first_names.size()) - 1))];
      // More slots than the 30 names need numbers: 30 * 99 gives 2970 names for at most 1000
      // slots.
      if (properties_.max_players > static_cast<int>(first_names.size())) name += std::to_string(between(1, 99));
      if (std::find(online_.begin(), online_.end(), name) == online_.end()) return join(name);
    }
  }

  void trickle() {
    switch (between(0, 3)) {
      case 0:
        say("Server thread", "WARN", "Can't keep up! Is the server overloaded? Running " +
                                         std::to_string(between(2001, 2600)) + "ms or " + std::to_string(between(40, 52)) +
                                         " ticks behind");
        break;
      case 1:
        if (!online_.empty()) {
          info("<" + online_[static_cast<std::size_t>(between(0, static_cast<int>(online_.size()) - 1))] + "> " +
               (between(0, 1) ? "anyone up for the nether?" : "gg"));
          break;
        }
        // With nobody online there is no one to chat, so the save lines are printed instead.
        [[fallthrough]];
      case 2:
        info("Saving the game (this may take a moment!)");
        info("Saved the game");
        break;
      default:
        say("VelmoraBridge", "INFO", "Heartbeat sent (" + std::to_string(online_.size()) + " players)");
    }
  }

  void report() {
    if (bridge_fd_ < 0) return;
    const int players = static_cast<int>(online_.size());
    // A third of the limit, 12 MB a player and some noise, capped at the limit. With 1024 and 6
    // players that is 341 + 72 = 413, up to 453 with the noise.
    const int heap_used = std::min(heap_max_mb_, heap_max_mb_ / 3 + players * 12 + between(0, 40));
    std::ostringstream line;
    // Numbers and a fixed version string only, so nothing needs JSON escaping. The line break ends
    // the record.
    line << "{\"heapUsedMb\":" << heap_used << ",\"heapMaxMb\":" << heap_max_mb_
         << ",\"downloadBps\":" << players * 2'400 + between(200, 900)
         << ",\"uploadBps\":" << players * 7'800 + between(300, 1'500) << ",\"bridgeVersion\":\"" << bridge_version
         << "\"}\n";
    const auto text = line.str();
    // An error return gives the Bridge up for good: later reports return early and poll ignores
    // the descriptor.
    if (::write(bridge_fd_, text.data(), text.size()) < 0) bridge_fd_ = -1;
  }

  void command(const std::string& line) {
    const auto space = line.find(' ');
    // Without a space, substr runs to the end and the whole line is the name.
    const std::string name = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (name.empty()) return;
    if (name == "list") {
      std::string names;
      for (const auto& player : online_) names += (names.empty() ? "" : ", ") + player;
      info("There are " + std::to_string(online_.size()) + " of a max of " + std::to_string(properties_.max_players) +
           " players online: " + names);
    } else if (name == "say" && !rest.empty()) {
      info("[Server] " + rest);
    } else if (name == "help") {
      for (const char* usage : {"/help [<command>]", "/list [uuids]", "/save-all [flush]", "/say <message>", "/stop"}) {
        info(usage);
      }
    } else if (name == "save-all") {
      info("Saving the game (this may take a moment!)");
      info("Saved the game");
    } else if (name == "stop") {
      stop();
    } else {
      info("Unknown or incomplete command, see below for error");
      info(line + "<--[HERE]");
    }
  }

  // Announces the leaves from the newest player to the oldest, then empties the list. Setting
  // stopped_ ends the loop in run(), which flushes these lines and returns 0.
  void stop() {
    info("Stopping the server");
    info("Stopping server");
    info("Saving players");
    for (std::size_t i = online_.size(); i > 0; --i) info(online_[i - 1] + " left the game");
    online_.clear();
    info("Saving worlds");
    info("Saving chunks for level 'ServerLevel[" + properties_.level + "]'/minecraft:overworld");
    info("ThreadedAnvilChunkStorage: All dimensions are saved");
    stopped_ = true;
  }

  // The test controls, on the Bridge's descriptor only.
  void control(const std::string& line) {
    if (line.rfind("burst ", 0) == 0) {
      // "burst" with something other than a number after it counts as 0 and prints nothing.
      const long count = std::clamp(std::atol(line.c_str() + 6), 0L, 1'000'000L);
      for (long i = 1; i <= count; ++i) info("Burst line " + std::to_string(i) + " of " + std::to_string(count));
    } else if (line == "crash") {
      say("Server thread", "ERROR", "Encountered an unexpected exception");
      say("Server thread", "ERROR", "java.lang.IllegalStateException: simulated crash");
      // _Exit writes out no buffers and runs no destructors, so without this the crash lines could
      // be lost.
      flush();
      std::_Exit(1);
    }
  }

  Properties properties_;
  int heap_max_mb_;
  // -1 stands for no Bridge, from the start or since it was lost.
  int bridge_fd_;
  std::vector<std::string> online_;
  bool stopped_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  ::mkdir("logs", 0755);
  // Each start empties the log. It is opened before the EULA check so that the refusal is logged
  // as well.
  latest_log.open("logs/latest.log", std::ios::trunc);
  if (!eula_accepted()) {
    say("main", "WARN", "Failed to load eula.txt");
    say("main", "INFO", "You need to agree to the EULA in order to run the server. Go to eula.txt for more info.");
    flush();
    return 1;
  }
  startup_delay_ms = extra_startup_ms(argc, argv);
  const char* bridge = std::getenv("TESSARON_BRIDGE_FD");
  const int bridge_fd = bridge ? std::atoi(bridge) : -1;
  // 0 to 2 are the standard streams, and atoi gives 0 for text that is no number, so only higher
  // descriptors count as a Bridge.
  Simulator simulator(read_properties(), heap_limit_mb(argc, argv), bridge_fd > 2 ? bridge_fd : -1);
  return simulator.run();
}
