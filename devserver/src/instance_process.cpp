/*
 * Starts a program as the leader of its own process group, wired to the parent by three pipes and
 * a socket, and reads process and disk figures for it. Everything that allocates is prepared
 * before fork, because the child may only make async-signal-safe calls until execve. A fourth pipe
 * reports whether execve worked, so spawn_in_group either returns a running program or throws with
 * the child's error. The pid it returns must later be reaped, for instance by kill_and_reap.
 */
#include "instance_process.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

extern char** environ;

namespace tessaron {
namespace {

// The default reads errno at the call. Where another system call comes in between, save the value
// first and pass it, as high does around its close.
[[noreturn]] void fail(const std::string& what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

// Descriptors at 10 and above, close-on-exec: none of them can collide with
// the 0 to 3 that the child sets up.
FileDescriptor high(int fd) {
  if (fd < 0) fail("cannot make a pipe");
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  const int error = errno;
  ::close(fd);
  if (moved < 0) fail("cannot make a pipe", error);
  return FileDescriptor(moved);
}

struct Pipe {
  FileDescriptor read, write;
};
Pipe make_pipe() {
  int fds[2];
  if (::pipe(fds) != 0) fail("cannot make a pipe");
  return {high(fds[0]), high(fds[1])};
}

// A name with a slash is returned unchanged. The child changes folder before execve, so a relative
// path of that kind is resolved against the instance folder.
std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  // Empty entries are skipped. For "/a::/b" start takes the values 0, 3 and 4, the entry at 3 is
  // empty, and start becomes 7, past the size of 6, which ends the loop.
  for (std::size_t start = 0; start <= folders.size();) {
    const auto colon = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, colon - start) + "/" + name;
    if (colon > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  throw std::system_error(ENOENT, std::generic_category(), "cannot find " + name + " in PATH");
}

// What the child inherits of the devserver's environment, and where its Bridge listens.
std::vector<std::string> child_environment() {
  // The number must match the descriptor that become_instance puts the Bridge socket on. Variables
  // outside the list below are not passed on, and unset ones are left out.
  std::vector<std::string> variables = {"TESSARON_BRIDGE_FD=3"};
  for (const char* name : {"PATH", "HOME", "LANG", "TZ", "JAVA_HOME"}) {
    if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
  }
  return variables;
}

// The result borrows from the texts, which must outlive it and stay unmodified. The closing null
// is how execve finds the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// In the child between fork and execve: async-signal-safe calls only.
[[noreturn]] void become_instance(pid_t parent, const char* program, char* const* argv, char* const* envp,
                                  const char* folder, int input, int output, int errors, int bridge, int report) {
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the devserver went before the line above took effect
  // Blocked and ignored signals would survive execve, so the mask is emptied and every signal goes
  // back to its default.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) ::signal(signal_number, SIG_DFL);
  int failed = 0;
  // The sources are all 10 or above, so no dup2 overwrites one still needed. The copies at 0 to 3
  // lose close-on-exec and stay open in the program.
  if (::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(errors, 2) < 0 || ::dup2(bridge, 3) < 0) failed = errno;
  // Marks descriptors instead of closing them, because the report pipe is still needed if execve
  // fails. The loop is the fallback for a kernel that refuses the call.
  if (!failed && ::syscall(SYS_close_range, 4u, ~0u, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 4; fd < 65'536; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  if (!failed && ::chdir(folder) != 0) failed = errno;
  if (!failed) {
    ::execve(program, argv, envp);
    failed = errno;
  }
  // Reached only on failure; a successful execve closes this pipe without writing.
  [[maybe_unused]] auto written = ::write(report, &failed, sizeof failed);
  ::_exit(127);
}

}  // namespace

ChildProcess spawn_in_group(const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
  if (arguments.empty()) throw std::system_error(EINVAL, std::generic_category(), "no program to run");
  const std::string program = find_program(arguments.front());
  auto argv_texts = arguments;
  auto env_texts = child_environment();
  const auto argv = pointers(argv_texts);
  const auto envp = pointers(env_texts);
  const std::string folder_text = folder.string();

  Pipe input = make_pipe(), output = make_pipe(), errors = make_pipe(), report = make_pipe();
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0) fail("cannot make the Bridge socket");
  FileDescriptor bridge_ours = high(sockets[0]), bridge_theirs = high(sockets[1]);

  // Taken before fork, so that the child can tell whether its parent has already been replaced.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    become_instance(parent, program.c_str(), argv.data(), envp.data(), folder_text.c_str(), input.read.get(),
                    output.write.get(), errors.write.get(), bridge_theirs.get(), report.write.get());
  }
  ::setpgid(pid, pid);  // also here, so that the group exists before anyone signals it
  // The parent's copy has to go before the read below; otherwise the pipe would never reach its
  // end and the read would hang after a successful execve.
  report.write = FileDescriptor();
  int child_error = 0;
  ssize_t got;
  do got = ::read(report.read.get(), &child_error, sizeof child_error);
  while (got < 0 && errno == EINTR);
  // A full int means that the child failed before or in execve; end of file, a count of 0, means
  // that the program is running. The failed child is reaped here because the caller never learns
  // its pid.
  if (got == static_cast<ssize_t>(sizeof child_error)) {
    int status;
    ::waitpid(pid, &status, 0);
    fail("cannot run " + program, child_error);
  }
  ::fcntl(input.write.get(), F_SETFL, ::fcntl(input.write.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(bridge_ours.get(), F_SETFL, ::fcntl(bridge_ours.get(), F_GETFL) | O_NONBLOCK);
  return {pid, std::move(input.write), std::move(output.read), std::move(errors.read), std::move(bridge_ours)};
}

void kill_and_reap(pid_t pid) {
  // A group of 0 would mean the caller's own group, so this guard keeps the devserver from killing
  // itself.
  if (pid <= 0) return;
  ::killpg(pid, SIGKILL);
  int status;
  // Blocks until the group leader has ended. Only an interrupted wait is repeated; an error such
  // as having no such child ends the loop.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Expects the status of a process that has ended. On Linux a raw value of 9 reads as killed by
// signal 9, and 256 as exited with status 1.
std::string exit_sentence(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    return "The server process was killed by signal " + std::to_string(signal_number) + " (" +
           ::strsignal(signal_number) + ").";
  }
  return "The server process exited with status " + std::to_string(WEXITSTATUS(wait_status)) + ".";
}

// Gives nothing when the process is gone. The CPU ticks are a running total, so a load figure
// needs the difference of two samples and clock_ticks_per_second.
std::optional<ProcessSample> sample_process(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream stat(base + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return std::nullopt;
  // The command name in parentheses may hold spaces; the fields count from after its ")".
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  ProcessSample sample;
  // The text begins at field 3, the state, hence the starting index. Fields 14 and 15 are the user
  // and system time, which are added up.
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) sample.cpu_ticks += std::stoull(field);
    if (index == 15) break;
  }
  std::ifstream statm(base + "/statm");
  std::uint64_t size = 0, resident = 0;
  // The count is in pages: 1000 resident pages of 4096 bytes give 4,096,000.
  if (statm >> size >> resident) sample.resident_bytes = resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  return sample;
}

long clock_ticks_per_second() { return ::sysconf(_SC_CLK_TCK); }

// A zombie counts as ended. This matters to end_orphan, which cannot reap the process it waits
// for.
bool process_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}

// The limit counts entries of every kind, folders included, and bounds the time spent. When it is
// reached, or the walk hits an error, the sum so far is returned; a missing folder gives 0.
std::uint64_t folder_bytes(const std::filesystem::path& folder, std::size_t max_entries) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::uint64_t total = 0;
  std::size_t seen = 0;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end && seen < max_entries; it.increment(ec), ++seen) {
    std::error_code status_error;
    // The status of the link itself is used, so symbolic links add nothing. A file that vanishes
    // during the walk is skipped.
    if (it->symlink_status(status_error).type() == fs::file_type::regular) {
      const auto size = it->file_size(status_error);
      if (!status_error) total += size;
    }
  }
  return total;
}

}  // namespace tessaron
