// Start-up: the context and the exit status of every step failing, on a
// fake platform.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app.hpp"
#include "embedded.hpp"

namespace tessaron {
namespace {

// Tests start-up in two parts. The Context tests assemble the configuration, icon and asset table
// from the embedded bundle, or from damaged tables, and check the result or the error. The Startup
// tests call start() with steps from fake_startup, whose FakeApplication notes in a Record what
// was asked of it. The failure tests break one step at a time and run start() as a death test,
// because a failed start ends the process with status 101 and one line on standard error.
TEST(Context, IsAssembledFromTheConfigurationAndTheEmbeddedBundle) {
  auto context = assemble_embedded_context();
  ASSERT_TRUE(context) << context.error().message;
  EXPECT_EQ(context->config.product_name, "TESSARON");
  EXPECT_EQ(context->config.version, "0.1.43");
  EXPECT_EQ(context->config.identifier, "studio.quillmere.tessaron");
  EXPECT_EQ(context->package.name, "TESSARON");
  EXPECT_EQ(context->package.version, "0.1.43");
  const auto& window = context->config.main_window;
  EXPECT_EQ(window.title, "TESSARON");
  EXPECT_EQ(window.width, 1440);
  EXPECT_EQ(window.height, 900);
  EXPECT_EQ(window.min_width, 1000);
  EXPECT_EQ(window.min_height, 700);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.fullscreen_at_start || window.maximised_at_start);
  EXPECT_EQ(context->icon.width, 32);
  // 32 × 32 pixels at 4 bytes each.
  EXPECT_EQ(context->icon.rgba.size(), 4096u);
  EXPECT_EQ(context->assets.entries().size(), embedded::bundle().assets.size());
}

TEST(Context, TheReleasedPageIsTheEmbeddedBundle) {
  EXPECT_EQ(config::page_url(), "tessaron://localhost/");
  // Changes a copy, so the configuration the other tests read stays as it is.
  auto development = config::application;
  development.dev_url = "http://127.0.0.1:5174";
  EXPECT_EQ(config::page_url(development), "http://127.0.0.1:5174");
}

TEST(Context, RefusesWhatABrokenBuildWouldHaveProduced) {
  const auto bundle = embedded::bundle();
  const auto icon = embedded::window_icon_rgba();
  const auto& first = bundle.assets.front();
  // The last entry before the first breaks the order. The same entry twice, below, shows that the
  // order must be strict.
  const StoredAsset unsorted[] = {bundle.assets.back(), first};
  const StoredAsset duplicated[] = {first, first};
  const StoredAsset without_entry_page[] = {first};
  // One byte too late: with a bundle of 100 bytes and a file of 10, the offset is 91 and the file
  // ends at 101.
  const StoredAsset past_the_end[] = {{first.path, bundle.plain_size - first.plain_size + 1, first.plain_size}};
  // The offset is fine here and only the size is too large, so checking offsets alone would miss
  // it.
  const StoredAsset too_long[] = {{first.path, 0, bundle.plain_size + 1}};
  // The table without an entry page holds just this entry, so the case would prove nothing if it
  // were /index.html itself.
  ASSERT_NE(first.path, "/index.html");
  ASSERT_GT(first.plain_size, 0u);
  // Swaps only the table and keeps the real stored bytes, so a refusal can come only from the
  // table.
  const auto with = [&](std::span<const StoredAsset> assets) { return StoredBundle{assets, bundle.stored, bundle.plain_size}; };

  // The duplicated and out-of-bounds tables lack /index.html too, yet expect their own messages:
  // order and bounds must be checked before the entry page.
  const struct {
    StoredBundle bundle;
    std::span<const std::uint8_t> icon;
    std::string message;
  } cases[] = {
      {with(unsorted), icon, "the asset table is not sorted by path"},
      {with(duplicated), icon, "the asset table is not sorted by path"},
      {with(without_entry_page), icon, "the asset table has no /index.html"},
      {with(past_the_end), icon, "the asset table puts " + std::string(first.path) + " outside its bundle"},
      {with(too_long), icon, "the asset table puts " + std::string(first.path) + " outside its bundle"},
      {bundle, icon.first(4095), "the window icon has 4095 bytes instead of 4096"},
  };
  for (const auto& c : cases) {
    auto context = assemble_context(c.bundle, c.icon);
    ASSERT_FALSE(context) << c.message;
    EXPECT_EQ(context.error().message, c.message);
  }
}

// What start-up asked of the fake platform.
struct Record {
  int windows_opened = 0;
  bool stopped = false;
};

// A platform whose loop "runs" by calling on_ready and then ends as if the
// window had been closed, unless the window failed: then start-up must have
// stopped the loop itself.
class FakeApplication final : public platform::Application {
 public:
  FakeApplication(Record& record, std::string window_failure, bool window_throws = false)
      : record_(record), window_failure_(std::move(window_failure)), window_throws_(window_throws) {}

  void run_loop(std::function<void()> on_ready) override {
    // Runs within this call, so the window step has succeeded or failed by the time it returns.
    on_ready();
    if (!window_failure_.empty() && !record_.stopped) {
      // Status 3 and this line match no failure test, so a loop left running shows up as a failed
      // test instead of a hang.
      std::fputs("the loop was never stopped\n", stderr);
      std::_Exit(3);
    }
  }
  Result<void> open_main_window() override {
    // Counted before any failure, so a failed attempt counts too.
    ++record_.windows_opened;
    if (window_throws_) throw std::runtime_error(window_failure_);
    if (!window_failure_.empty()) return Error{window_failure_};
    return {};
  }
  void stop_loop() override { record_.stopped = true; }

 private:
  // Belongs to the test and must outlive the application.
  Record& record_;
  std::string window_failure_;
  bool window_throws_;
};

Startup fake_startup(Record& record, std::string window_failure = "", bool window_throws = false) {
  // The real pthread_create and the real context are used, so only the application is fake. The
  // build step holds the record by reference but copies the failure text, because this function's
  // parameters are gone when the step runs.
  return {
      .start_thread = pthread_create,
      .assemble_context = assemble_embedded_context,
      .build_application = [&record, window_failure,
                            window_throws](const Context&) -> Result<std::unique_ptr<platform::Application>> {
        return std::unique_ptr<platform::Application>(
            std::make_unique<FakeApplication>(record, window_failure, window_throws));
      },
  };
}

TEST(Startup, OpensTheWindowOnceTheLoopRunsAndReturnsWhenTheLoopEnds) {
  Record record;
  start(fake_startup(record));
  EXPECT_EQ(record.windows_opened, 1);
  // The loop ended by itself, so start-up had no reason to stop it.
  EXPECT_FALSE(record.stopped);
}

class StartupFailure : public ::testing::Test {
 protected:
  // Runs each death test in a freshly started process, since a plain fork is unreliable once
  // threads exist. What start() writes to a Record there never reaches the test, which can judge
  // only status and output.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartupFailure, TheContextThreadCannotBeStarted) {
  Record record;
  Startup steps = fake_startup(record);
  // Thread functions return their error number instead of setting errno, and the expected text is
  // the one for EAGAIN.
  steps.start_thread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  // The pattern is anchored at both ends, so any further output fails the test.
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101),
              "^unable to create thread with 8MiB stack: Resource temporarily unavailable\n$");
}

TEST_F(StartupFailure, AssemblingTheContextFails) {
  Record record;
  Startup steps = fake_startup(record);
  steps.assemble_context = []() -> Result<Context> { return Error{"the asset table has no /index.html"}; };
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101),
              "^the generated application context panicked during creation: the asset table has no /index.html\n$");
}

TEST_F(StartupFailure, AssemblingTheContextThrows) {
  Record record;
  Startup steps = fake_startup(record);
  // An exception that leaves a thread's function ends the process through std::terminate, not with
  // 101, so it has to be caught on the context thread.
  steps.assemble_context = []() -> Result<Context> { throw std::runtime_error("out of memory"); };
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101),
              "^the generated application context panicked during creation: out of memory\n$");
  // An int carries no message, so the expected line ends without a colon or a reason.
  steps.assemble_context = []() -> Result<Context> { throw 42; };
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101),
              "^the generated application context panicked during creation\n$");
}

TEST_F(StartupFailure, BuildingTheApplicationFails) {
  Record record;
  Startup steps = fake_startup(record);
  steps.build_application = [](const Context&) -> Result<std::unique_ptr<platform::Application>> {
    return Error{"Cannot open display"};
  };
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101), "^failed to build the application: Cannot open display\n$");
}

TEST_F(StartupFailure, CreatingTheWindowFailsAfterTheLoopIsStopped) {
  Record record;
  Startup steps = fake_startup(record, "the web view cannot be created");
  // Passes only if stop_loop was called first; otherwise run_loop exits with 3.
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101), "^Failed to setup app: the web view cannot be created\n$");
}

// The window opens inside a toolkit callback, which no exception may leave.
TEST_F(StartupFailure, AStepThatThrowsFailsAsOneThatReturnsAnError) {
  Record record;
  Startup steps = fake_startup(record);
  steps.build_application = [](const Context&) -> Result<std::unique_ptr<platform::Application>> {
    throw std::runtime_error("no toolkit");
  };
  EXPECT_EXIT(start(steps), ::testing::ExitedWithCode(101), "^failed to build the application: no toolkit\n$");
  // Here open_main_window throws its text instead of returning it, and the line must have the same
  // form.
  EXPECT_EXIT(start(fake_startup(record, "no web view", true)), ::testing::ExitedWithCode(101),
              "^Failed to setup app: no web view\n$");
}

}  // namespace
}  // namespace tessaron
