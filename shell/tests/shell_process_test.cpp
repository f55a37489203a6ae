// The real shell with nothing to open its window on.
#include <gtest/gtest.h>

#include <algorithm>

#include "process.hpp"

namespace tessaron {
namespace {

// Runs the program at TESSARON_SHELL without either display variable, so the test gives the same
// result on a desktop as on a machine without one. It expects status 101 and an error that names
// the failed step.
TEST(ShellProcess, WithoutADisplayItSaysSoInOneLineAndEndsWith101) {
  const auto finished = testing::run_process({TESSARON_SHELL}, {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(finished.status, 101);
  EXPECT_TRUE(finished.standard_error.starts_with("failed to build the application: ")) << finished.standard_error;
  EXPECT_NE(finished.standard_error.find("display"), std::string::npos) << finished.standard_error;
  // Exactly one newline also rules out warnings around the message.
  EXPECT_EQ(std::count(finished.standard_error.begin(), finished.standard_error.end(), '\n'), 1)
      << finished.standard_error;
}

}  // namespace
}  // namespace tessaron
