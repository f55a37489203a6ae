// The console's output ring: positions stay absolute while old lines go.
#include <gtest/gtest.h>

#include "output_ring.hpp"

namespace tessaron {
namespace {

TEST(OutputRing, KeepsTheNewestLinesAtTheirAbsolutePositions) {
  OutputRing ring(3);
  for (const char* line : {"a", "b", "c", "d", "e"}) ring.append(line);
  EXPECT_EQ(ring.oldest(), 2u);
  EXPECT_EQ(ring.end(), 5u);
  struct Case {
    std::uint64_t from, to;
    std::vector<std::string> lines;
  };
  for (const auto& [from, to, lines] : std::vector<Case>{
           {0, 5, {"c", "d", "e"}},  // dropped lines are not made up
           {3, 4, {"d"}},
           {4, 99, {"e"}},
           {5, 9, {}},
           {3, 3, {}},
       }) {
    EXPECT_EQ(ring.lines(from, to), lines) << from << ".." << to;
  }
  EXPECT_EQ(ring.last(2), (std::vector<std::string>{"d", "e"}));
  EXPECT_EQ(ring.last(10), (std::vector<std::string>{"c", "d", "e"}));
}

}  // namespace
}  // namespace tessaron
