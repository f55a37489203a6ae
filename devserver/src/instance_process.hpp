#pragma once
// The system side of running a game-server instance: a child process in a
// process group of its own, started from a fixed argument vector with execve
// (never a shell), and what /proc and the folder tell about it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "confined_path.hpp"

namespace tessaron {

struct ChildProcess {
  pid_t pid = -1;  // also its process group
  FileDescriptor input;   // its standard input, non-blocking
  FileDescriptor output;  // its standard output
  FileDescriptor errors;  // its standard error
  FileDescriptor bridge;  // a socket that the child has as descriptor 3 (TESSARON_BRIDGE_FD)
};

// Starts `arguments` (a program and its arguments; a program without a "/"
// is looked up in PATH) in `folder`, in a new process group, killed when the
// calling thread ends (PR_SET_PDEATHSIG). Throws std::system_error naming
// what failed, including an execve that failed in the child.
ChildProcess spawn_in_group(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

// SIGKILL to the whole group, then waits for the leader; for the destructor and resets.
void kill_and_reap(pid_t pid);

// "The server process exited with status 1." / "… was killed by signal 9 (Killed)."
std::string exit_sentence(int wait_status);

// What the kernel counts for a process: CPU time in clock ticks and resident memory.
struct ProcessSample {
  std::uint64_t cpu_ticks = 0;
  std::uint64_t resident_bytes = 0;
};
std::optional<ProcessSample> sample_process(pid_t pid);
long clock_ticks_per_second();
// Alive and not a zombie that only waits for its parent.
bool process_running(pid_t pid);

// The bytes of the regular files beneath `folder`, without following links,
// counting at most `max_entries` entries.
std::uint64_t folder_bytes(const std::filesystem::path& folder, std::size_t max_entries = 20'000);

}  // namespace tessaron
