#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tessaron {

struct Limits {
  std::size_t body_bytes = 1024 * 1024;
  std::size_t header_bytes = 16 * 1024;
  std::chrono::milliseconds header_timeout{15'000};  // also the keep-alive idle time
  std::chrono::milliseconds body_timeout{30'000};
  std::chrono::milliseconds websocket_token_timeout{10'000};
  std::chrono::milliseconds stop_grace{2'000};
  std::chrono::milliseconds instance_stop_grace{10'000};  // from "stop" to SIGKILL
  std::size_t login_failures = 5;  // failed sign-ins per login within the window
  std::int64_t login_window_ms = 15 * 60'000;
  std::size_t peer_failures = 20;  // failed sign-ins per peer address within the window
  std::int64_t peer_window_ms = 10 * 60'000;
  std::int64_t session_lifetime_ms = 12 * 3'600'000;  // from the last use
  std::size_t sessions_per_account = 20;  // live ones; the oldest is revoked past this
  std::size_t records_per_player = 100;   // the newest in one player's answer
  std::size_t password_workers = 2;       // threads hashing passwords
  std::size_t password_queue = 32;        // sign-ins waiting for one; more get 503
  std::size_t max_connections = 0;        // open at once; 0: the descriptor limit less a reserve
};

// The words a caller must send as `confirm` before a local release test runs,
// and when the simulated nightly restart takes place.
struct ReleaseTests {
  std::string publication_word = "LOCAL_NEWS_TEST";    // the local test publication
  std::string nightly_word = "NIGHTLY_SIMULATION";     // both nightly actions
  int nightly_restart_minute = 4 * 60;                 // minutes after midnight UTC
};

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8787;  // 0: any free port
  std::filesystem::path database;
  std::filesystem::path data_folder;  // the instances' folders; empty: beside the database
  std::filesystem::path simulator;    // empty: tessaron-minecraft-sim beside the executable
  // --instance-command KEY=["program", "argument", ...]: stored as the instance's launch command
  std::vector<std::pair<std::string, std::vector<std::string>>> instance_commands;
  bool start_instances = true;
  bool seed_demo = true;
  std::string demo_password;
  bool demo_password_generated = false;
  std::vector<std::string> allowed_origins;
  bool test_control = false;
  Limits limits;
  ReleaseTests release_tests;
};

std::vector<std::string> default_allowed_origins();
// Where the database is kept without --db: devserver.db in the build folder
// for the devserver run from its build, else
// $XDG_DATA_HOME/tessaron-devserver/devserver.db ($HOME/.local/share when
// XDG_DATA_HOME is not set), else devserver.db in the working folder.
std::filesystem::path database_path_for(const std::filesystem::path& executable_folder, const char* xdg_data_home,
                                        const char* home);
std::filesystem::path default_database_path();
// The data folder beside `database`: devserver.db gives devserver-data.
std::filesystem::path data_folder_beside(const std::filesystem::path& database);
std::filesystem::path default_simulator_path();

struct CommandLine {
  ServerOptions options;
  bool show_help = false;
  std::string error;  // not empty: the command line is wrong
};

// `env_password` is TESSARON_DEMO_PASSWORD or null.
CommandLine parse_command_line(int argc, const char* const* argv, const char* env_password);
std::string usage_text();

}  // namespace tessaron
