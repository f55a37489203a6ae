/*
 * Turns the command line, the environment and the executable's own location into ServerOptions.
 * parse_command_line() first fills in defaults, then lets each argument overwrite them, and
 * generates a demo password last if one is still needed. Problems in the arguments are returned as
 * text in CommandLine::error, and the first one ends the parsing. The path helpers work out where
 * the database, the data folders and the simulator lie when no option names them.
 */
#include "options.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "crypto.hpp"

namespace tessaron {

std::vector<std::string> default_allowed_origins() {
  return {"tessaron://localhost", "http://127.0.0.1:5174", "http://localhost:5174"};
}

namespace {

// Follows the link to the running executable, so the result does not depend on the working folder;
// if the link cannot be read, the working folder stands in.
std::filesystem::path own_folder() {
  std::error_code ec;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : executable.parent_path();
}

}  // namespace

std::filesystem::path database_path_for(const std::filesystem::path& executable_folder, const char* xdg_data_home,
                                        const char* home) {
  std::error_code ec;
  // Compares the folders themselves and not their spelling, so a path through a symbolic link
  // matches too. With an error code, a build folder that does not exist on this machine counts as
  // no match instead of throwing.
  if (std::filesystem::equivalent(executable_folder, TESSARON_DEVSERVER_BUILD_FOLDER, ec)) {
    return TESSARON_DEVSERVER_DEFAULT_DB;
  }
  // The XDG base directories allow only absolute paths; a relative one is ignored.
  std::filesystem::path data_home;
  if (xdg_data_home && std::filesystem::path(xdg_data_home).is_absolute()) {
    data_home = xdg_data_home;
  } else if (home && std::filesystem::path(home).is_absolute()) {
    data_home = std::filesystem::path(home) / ".local/share";
  } else {
    return "devserver.db";
  }
  return data_home / "tessaron-devserver/devserver.db";
}

std::filesystem::path default_database_path() {
  return database_path_for(own_folder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path data_folder_beside(const std::filesystem::path& database) {
  // Only the last extension goes: /srv/a.b.db gives /srv/a.b-data.
  return database.parent_path() / (database.stem().string() + "-data");
}

std::filesystem::path default_simulator_path() { return own_folder() / "tessaron-minecraft-sim"; }

// The database default is worked out at the time of the call, from the environment. The other
// defaults are written out here, so a change in options.hpp or default_allowed_origins() has to be
// repeated in this text.
std::string usage_text() {
  return "Usage: tessaron-devserver [options]\n"
         "\n"
         "  --listen HOST:PORT     where to listen (default 127.0.0.1:8787; port 0 picks a free one)\n"
         "  --db FILE              the SQLite database (default " +
         default_database_path().string() +
         ")\n"
         "  --seed demo|none       demo: fill an empty database with the demo data and set the\n"
         "                         demo accounts' password (default demo)\n"
         "  --demo-password PW     password of the demo accounts; default TESSARON_DEMO_PASSWORD,\n"
         "                         else one is generated and printed\n"
         "  --allow-origin ORIGIN  also answer CORS and accept WebSockets for ORIGIN; repeatable;\n"
         "                         adds to the defaults tessaron://localhost, http://127.0.0.1:5174\n"
         "                         and http://localhost:5174\n"
         "  --data DIR             the instances' folders (default beside the database: NAME-data)\n"
         "  --sim PATH             the simulator instances run (default tessaron-minecraft-sim\n"
         "                         beside this executable)\n"
         "  --instance-command KEY=JSON\n"
         "                         store a launch command for instance KEY, a JSON array such as\n"
         "                         [\"java\",\"-Xmx1G\",\"-jar\",\"server.jar\",\"nogui\"]; KEY= goes back\n"
         "                         to the simulator\n"
         "  --no-instances         start no instance\n"
         "  --test-control         enable the /__test/ controls (loopback listeners only)\n"
         "  --release-test-word W  the confirm word of the local test publication (default LOCAL_NEWS_TEST)\n"
         "  --nightly-test-word W  the confirm word of the nightly simulation (default NIGHTLY_SIMULATION)\n"
         "  --help                 this text\n";
}

namespace {

// Splits at the last colon, because an IPv6 host has colons itself: "[::1]:8787" gives host "::1"
// and port 8787. The options are written only once both parts have passed; the host is not checked
// beyond being non-empty.
bool parse_listen(const std::string& text, ServerOptions& options) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = text.substr(colon + 1);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The number must use up the whole text, so "80x" fails, as do an empty port and 65536. Port 0
  // passes.
  if (ec != std::errc() || end != port.data() + port.size() || value > 65535) return false;
  options.address = host;
  options.port = static_cast<unsigned short>(value);
  return true;
}

// KEY=["program", "argument", ...], or KEY= for the simulator again.
std::string parse_instance_command(const std::string& text, ServerOptions& options) {
  // Splitting at the first equals sign leaves later ones to the JSON, as in KEY=["java","-Da=b"].
  const auto equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return "--instance-command expects KEY=[\"program\", ...]";
  std::vector<std::string> command;
  const auto value = text.substr(equals + 1);
  if (!value.empty()) {
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an array
    // and so meets the same error.
    const auto parsed = nlohmann::json::parse(value, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return "--instance-command expects a JSON array of texts after KEY=";
    for (const auto& item : parsed) {
      if (!item.is_string() || item.get<std::string>().empty()) return "--instance-command takes texts only";
      command.push_back(item);
    }
  }
  // An empty command stands for the simulator. Entries keep the order of the command line, and a
  // repeated KEY adds another entry instead of replacing the first.
  options.instance_commands.emplace_back(text.substr(0, equals), std::move(command));
  return {};
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv, const char* env_password) {
  CommandLine result;
  auto& options = result.options;
  options.database = default_database_path();
  options.allowed_origins = default_allowed_origins();
  // Read before the arguments, so that --demo-password overrides it; an empty variable counts as
  // unset.
  if (env_password && *env_password) options.demo_password = env_password;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i onto the value, so the loop does not take it for an option. The next argument is
    // used whatever it looks like: "--db --help" names a database "--help".
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a mistake later in the line still sets the error; main() looks at
      // show_help first.
      result.show_help = true;
    } else if (arg == "--test-control") {
      options.test_control = true;
    } else if (arg == "--no-instances") {
      options.start_instances = false;
    } else if (arg == "--listen" || arg == "--db" || arg == "--seed" || arg == "--demo-password" ||
               arg == "--allow-origin" || arg == "--data" || arg == "--sim" || arg == "--instance-command" ||
               arg == "--release-test-word" || arg == "--nightly-test-word") {
      const char* v = value();
      if (!v || !*v) {
        result.error = arg + " needs a value";
        return result;
      }
      // A valid address is stored by the condition itself; the branches after it then match
      // nothing.
      if (arg == "--listen" && !parse_listen(v, options)) {
        result.error = "--listen expects HOST:PORT, got " + std::string(v);
      } else if (arg == "--db") {
        options.database = v;
      } else if (arg == "--data") {
        options.data_folder = v;
      } else if (arg == "--sim") {
        options.simulator = v;
      } else if (arg == "--instance-command") {
        result.error = parse_instance_command(v, options);
      } else if (arg == "--seed") {
        const std::string seed = v;
        if (seed != "demo" && seed != "none") result.error = "--seed expects demo or none";
        options.seed_demo = seed == "demo";
      } else if (arg == "--demo-password") {
        options.demo_password = v;
      } else if (arg == "--release-test-word") {
        options.release_tests.publication_word = v;
      } else if (arg == "--nightly-test-word") {
        options.release_tests.nightly_word = v;
      } else if (arg == "--allow-origin") {
        const std::string origin = v;
        // A wildcard or the opaque origin of sandboxed pages would let any page in.
        if (origin == "*" || origin == "null") {
          result.error = "--allow-origin needs one origin such as http://127.0.0.1:5174, not " + origin;
          return result;
        }
        // Naming a default origin, or the same one twice, adds no second entry.
        if (std::find(options.allowed_origins.begin(), options.allowed_origins.end(), v) ==
            options.allowed_origins.end()) {
          options.allowed_origins.emplace_back(v);
        }
      }
      if (!result.error.empty()) return result;
    } else {
      result.error = "unknown option " + arg;
      return result;
    }
  }
  // Has to wait for the end of the loop, since --seed none or --demo-password may come last. It
  // relies on crypto, which main() initialises before parsing.
  if (options.seed_demo && options.demo_password.empty()) {
    options.demo_password = crypto::new_demo_password();
    options.demo_password_generated = true;
  }
  return result;
}

}  // namespace tessaron
