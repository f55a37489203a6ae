// Runs a program to its end and keeps its exit status and standard error.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Starts a program with posix_spawn, drains its standard error through a pipe, then waits for it
// and returns both results as a Finished. The caller blocks until then. Standard input and output
// are inherited.
extern char** environ;

namespace tessaron::testing {

struct Finished {
  int status;  // exit status, or -1 when it did not exit normally
  std::string standard_error;
};

// `drop_env` names variables the program must not inherit.
inline Finished run_process(const std::vector<std::string>& argv, std::initializer_list<std::string_view> drop_env = {}) {
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool dropped = false;
    // The "=" compares whole names: DISPLAY drops "DISPLAY=:0" but keeps "DISPLAYS=2".
    for (auto name : drop_env) dropped |= entry.starts_with(std::string(name) + "=");
    if (!dropped) env.push_back(*e);
  }
  env.push_back(nullptr);
  std::vector<char*> args;
  // These pointers borrow from argv, which must name at least the program: args[0] is its path,
  // and PATH is not searched.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {-1, "pipe failed"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, read never reports the end of the pipe.
  close(pipe_fds[1]);
  std::string err;
  char buffer[4096];
  // Reading comes before waitpid, since a program blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  // Nothing was started, so there is no child to wait for.
  if (spawned != 0) return {-1, std::string("cannot start ") + args[0] + ": " + std::strerror(spawned)};
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  return {WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, err};
}

}  // namespace tessaron::testing
