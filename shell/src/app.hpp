// Start-up and shut-down of the shell.
#pragma once

#include <pthread.h>

#include <functional>
#include <memory>

#include "context.hpp"
#include "platform/platform.hpp"
#include "result.hpp"

namespace tessaron {

// Assembles the context, builds the application, opens the main window and
// runs the event loop; returns when the loop ends. Every start-up failure
// ends the process with status 101.
void run(const LaunchOptions& options = {});

inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "create-context";  // at most 15 characters on Linux

using ThreadStarter = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// The steps of start-up, so that a test can make any one of them fail.
struct Startup {
  ThreadStarter start_thread = pthread_create;
  std::function<Result<Context>()> assemble_context;
  std::function<Result<std::unique_ptr<platform::Application>>(const Context&)> build_application;
};

// Runs `assemble` on a thread of its own with an 8 MiB stack and hands its
// result back to the calling thread, which waits for it.
Result<Context> create_context_on_thread(const std::function<Result<Context>()>& assemble,
                                         ThreadStarter start_thread = pthread_create);

// The start-up sequence of run(), on the given steps.
void start(const Startup& steps);

// The one place a start-up failure is reported: the message on standard
// error, then exit status 101.
[[noreturn]] void fail(const Error& error);

}  // namespace tessaron
