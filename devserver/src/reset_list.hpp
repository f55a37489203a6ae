#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace tessaron {

// What the test controls' reset puts back: every service that holds state
// joins once, with how to reset it; reset_all() runs them in the order they joined.
class ResetList {
 public:
  void join(std::function<void()> reset) { resets_.push_back(std::move(reset)); }
  void reset_all() const {
    for (const auto& reset : resets_) reset();
  }

 private:
  std::vector<std::function<void()>> resets_;
};

}  // namespace tessaron
