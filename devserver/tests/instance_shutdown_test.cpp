// No instance process outlives the devserver: SIGTERM stops them cleanly,
// SIGKILL takes them along, and a start ends what an earlier run left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "instance_process.hpp"
#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace fs = std::filesystem;

bool process_gone(pid_t pid) { return !process_running(pid); }

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The real executable with a database of its own; the instances it runs show in its pid files.
class DevserverProcess {
 public:
  static constexpr int running_at_start = 4;  // as the demo seed has it

  DevserverProcess() : directory_(fs::temp_directory_path() / ("tessaron-shutdown-" + std::to_string(::getpid()))) {
    fs::remove_all(directory_);
    fs::create_directories(directory_);
    const std::vector<std::string> arguments = {
        TESSARON_DEVSERVER_PATH, "--listen", "127.0.0.1:0", "--db", (directory_ / "devserver.db").string(),
        "--demo-password", "shutdown-test", "--sim", TESSARON_SIM_PATH};
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~DevserverProcess() {
    if (pid_ > 0) kill_and_reap(pid_);
    fs::remove_all(directory_);
  }

  fs::path instance_folder(const std::string& key) const { return directory_ / "devserver-data" / "instances" / key; }

  // The pids of the instances once all that run at start have printed their Done line.
  std::vector<pid_t> running_instances() const {
    std::vector<pid_t> pids;
    const auto run = directory_ / "devserver-data" / "run";
    wait_until([&] {
      pids.clear();
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(run, ec)) {
        const auto key = entry.path().stem().string();
        if (read_text(instance_folder(key) / "logs" / "latest.log").find("Done (") == std::string::npos) return false;
        pid_t pid = 0;
        std::ifstream(entry.path()) >> pid;
        if (pid > 0) pids.push_back(pid);
      }
      return pids.size() == running_at_start;
    }, std::chrono::seconds(20));
    return pids;
  }

  // The exit status, or -1 when the devserver was still running after `timeout`.
  int signal_and_wait(int signal_number, std::chrono::milliseconds timeout) {
    ::kill(pid_, signal_number);
    int status = -1;
    const bool ended = wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
    if (!ended) return -1;
    pid_ = -1;
    return status;
  }

 private:
  fs::path directory_;
  pid_t pid_ = -1;
};

TEST(InstanceShutdown, SigtermStopsEveryInstanceWithItsStopCommandBeforeTheDevserverExits) {
  DevserverProcess devserver;
  const auto pids = devserver.running_instances();
  ASSERT_EQ(pids.size(), static_cast<std::size_t>(DevserverProcess::running_at_start));

  const int status = devserver.signal_and_wait(SIGTERM, std::chrono::seconds(15));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const auto pid : pids) EXPECT_TRUE(process_gone(pid)) << "instance process " << pid << " outlived the devserver";
  for (const char* key : {"ostrel-live", "auth-gate", "lobby-main", "survival-classic"}) {
    EXPECT_NE(read_text(devserver.instance_folder(key) / "logs" / "latest.log").find("Stopping the server"),
              std::string::npos)
        << key << " was not stopped by its stop command";
  }
}

TEST(InstanceShutdown, AKilledDevserverTakesItsInstancesAlong) {
  DevserverProcess devserver;
  const auto pids = devserver.running_instances();
  ASSERT_EQ(pids.size(), static_cast<std::size_t>(DevserverProcess::running_at_start));
  ASSERT_TRUE(WIFSIGNALED(devserver.signal_and_wait(SIGKILL, std::chrono::seconds(5))));
  for (const auto pid : pids) {
    EXPECT_TRUE(wait_until([pid] { return process_gone(pid); }, std::chrono::seconds(5))) << "instance " << pid;
  }
}

TEST(InstanceShutdown, AStartEndsTheProcessGroupThatAnEarlierRunLeftBehind) {
  const auto data = fs::temp_directory_path() / ("tessaron-orphan-" + std::to_string(::getpid()));
  fs::create_directories(data / "instances" / "lobby-main");
  fs::create_directories(data / "run");
  // What a devserver that died without its children's death signal would leave: a group and its pid file.
  auto orphan = spawn_in_group({"sleep", "60"}, data / "instances" / "lobby-main");
  std::ofstream(data / "run" / "lobby-main.pid") << orphan.pid << "\n";
  {
    TestServer server([&](ServerOptions& options) {
      options.data_folder = data;
      options.start_instances = false;
    });
    int status = 0;
    ASSERT_EQ(::waitpid(orphan.pid, &status, 0), orphan.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(fs::exists(data / "run" / "lobby-main.pid"));
  }
  fs::remove_all(data);
}

}  // namespace
}  // namespace tessaron::testing
