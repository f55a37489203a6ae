// The portable start-up sequence behind run(); the platform is reached only
// through the steps it is given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app.hpp"

namespace tessaron {
namespace {

struct ContextJob {
  const std::function<Result<Context>()>* assemble;
  std::optional<Result<Context>> result;
};

void name_current_thread(const char* name) {
#ifdef __APPLE__
  pthread_setname_np(name);
#else
  pthread_setname_np(pthread_self(), name);
#endif
}

void* assemble_on_thread(void* raw) {
  auto& job = *static_cast<ContextJob*>(raw);
  name_current_thread(context_thread_name);
  const std::string panicked = "the generated application context panicked during creation";
  try {
    auto context = (*job.assemble)();
    if (context) {
      job.result = std::move(context);
    } else {
      job.result = Error{panicked + ": " + context.error().message};
    }
  } catch (const std::exception& e) {
    job.result = Error{panicked + ": " + e.what()};
  } catch (...) {
    job.result = Error{panicked};
  }
  return nullptr;
}

// Runs one platform step; an exception it throws is its failure, so that
// none leaves the toolkit's callbacks (the window opens inside one).
template <class Step>
auto without_exceptions(const Step& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::exception& e) {
    return Error{e.what()};
  } catch (...) {
    return Error{"an unknown exception"};
  }
}

}  // namespace

Result<Context> create_context_on_thread(const std::function<Result<Context>()>& assemble,
                                         ThreadStarter start_thread) {
  ContextJob job{&assemble, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, context_thread_stack_bytes);
  pthread_t thread{};
  if (status == 0) status = start_thread(&thread, &attributes, assemble_on_thread, &job);
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    return Error{std::string("unable to create thread with 8MiB stack: ") + std::strerror(status)};
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

void fail(const Error& error) {
  std::fprintf(stderr, "%s\n", error.message.c_str());
  std::fflush(stderr);
  // Leave at once: the toolkit and the web view's helper processes may be
  // half set up, and nothing of ours needs tearing down.
  std::_Exit(101);
}

void start(const Startup& steps) {
  auto context = create_context_on_thread(steps.assemble_context, steps.start_thread);
  if (!context) fail(context.error());

  auto application = without_exceptions([&] { return steps.build_application(*context); });
  if (!application) fail({"failed to build the application: " + application.error().message});

  std::optional<Error> setup_failure;
  (*application)->run_loop([&] {
    if (auto opened = without_exceptions([&] { return (*application)->open_main_window(); }); !opened) {
      setup_failure = opened.error();
      (*application)->stop_loop();
    }
  });
  if (setup_failure) fail({"Failed to setup app: " + setup_failure->message});
}

}  // namespace tessaron
