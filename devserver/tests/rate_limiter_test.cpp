#include <gtest/gtest.h>

#include "rate_limiter.hpp"

namespace tessaron {
namespace {

TEST(RateLimiter, BlocksAtTheLimitUntilTheOldestEventLeavesTheWindow) {
  RateLimiter limiter(3, 1000);
  limiter.record("k", 0);
  limiter.record("k", 100);
  EXPECT_FALSE(limiter.blocked_for("k", 150));
  limiter.record("k", 200);
  EXPECT_EQ(limiter.blocked_for("k", 250), 750);  // the event at 0 leaves at 1000
  EXPECT_FALSE(limiter.blocked_for("k", 1000));
  EXPECT_FALSE(limiter.blocked_for("other", 250));
  limiter.record("k", 1000);
  EXPECT_EQ(limiter.blocked_for("k", 1050), 50);  // now the event at 100 is the oldest that counts
  limiter.forget("k");
  EXPECT_FALSE(limiter.blocked_for("k", 1050));
}

}  // namespace
}  // namespace tessaron
