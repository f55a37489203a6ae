#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tessaron {

// An instance's console output as lines with absolute positions: line n of
// the stream keeps position n however many older lines have been dropped, so
// a reader can ask for what came after (or before) a position it was given.
class OutputRing {
 public:
  explicit OutputRing(std::size_t capacity) : capacity_(capacity) {}

  void append(std::string line) {
    if (lines_.size() == capacity_) {
      lines_.pop_front();
      ++oldest_;
    }
    lines_.push_back(std::move(line));
  }
  // The first position still held, and the one the next line will take.
  std::uint64_t oldest() const { return oldest_; }
  std::uint64_t end() const { return oldest_ + lines_.size(); }

  // The held lines from `from` (raised to oldest()) up to `to` (cut to end()).
  std::vector<std::string> lines(std::uint64_t from, std::uint64_t to) const {
    std::vector<std::string> selected;
    for (auto position = from < oldest_ ? oldest_ : from; position < to && position < end(); ++position) {
      selected.push_back(lines_[position - oldest_]);
    }
    return selected;
  }
  std::vector<std::string> last(std::size_t count) const {
    return lines(end() > count ? end() - count : 0, end());
  }

 private:
  std::size_t capacity_;
  std::deque<std::string> lines_;
  std::uint64_t oldest_ = 0;
};

}  // namespace tessaron
