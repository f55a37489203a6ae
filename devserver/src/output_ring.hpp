#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

// A slice of the console output: the bytes from `start` to `end`, whole lines
// each ending in a line feed.
struct OutputWindow {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string text;
};

// An instance's console output as the bytes of its stream, at absolute byte
// positions: the byte at position n keeps it however much older output has
// been dropped, so a reader can ask for what came after (or before) a
// position it was given. At most `capacity` bytes are retained; past it the
// oldest whole lines go, an eighth of the capacity at a time so that
// appending stays cheap.
class OutputRing {
 public:
  explicit OutputRing(std::size_t capacity) : capacity_(capacity) {}

  void append(std::string_view line) {
    bytes_.append(line);
    bytes_.push_back('\n');
    if (bytes_.size() <= capacity_) return;
    const std::size_t keep = capacity_ - capacity_ / 8;
    const std::size_t cut = bytes_.find('\n', bytes_.size() - keep - 1) + 1;
    bytes_.erase(0, cut);
    oldest_ += cut;
  }
  // The first position still held, and the one the next byte will take.
  std::uint64_t oldest() const { return oldest_; }
  std::uint64_t end() const { return oldest_ + bytes_.size(); }

  // The lines from `position` (raised to oldest(), then on to the next line's
  // start) on, at most `limit` bytes unless one line alone is longer.
  OutputWindow after(std::uint64_t position, std::size_t limit) const {
    std::size_t from = line_start_at_or_after(offset_of(position));
    std::size_t to = from + limit >= bytes_.size() ? bytes_.size() : from + limit;
    if (to < bytes_.size()) {
      const auto last_feed = bytes_.rfind('\n', to - 1);
      to = last_feed != std::string::npos && last_feed >= from ? last_feed + 1 : line_start_at_or_after(to);
    }
    return window(from, to);
  }
  // The lines before `position` (cut back to a line's start), at most `limit`
  // bytes unless one line alone is longer.
  OutputWindow before(std::uint64_t position, std::size_t limit) const {
    std::size_t to = line_start_at_or_before(offset_of(position));
    std::size_t from = to > limit ? line_start_at_or_after(to - limit) : 0;
    if (from >= to && to > 0) from = line_start_at_or_before(to - 1);
    return window(from, to);
  }
  OutputWindow latest(std::size_t limit) const { return before(end(), limit); }

  // The last `count` lines, without their line feeds.
  std::vector<std::string> last(std::size_t count) const {
    std::size_t from = bytes_.size();
    for (std::size_t taken = 0; taken < count && from > 0; ++taken) from = line_start_at_or_before(from - 1);
    std::vector<std::string> lines;
    for (std::size_t at = from; at < bytes_.size();) {
      const auto feed = bytes_.find('\n', at);
      lines.push_back(bytes_.substr(at, feed - at));
      at = feed + 1;
    }
    return lines;
  }

 private:
  // The offset in bytes_ of a position, held within the retained bytes.
  std::size_t offset_of(std::uint64_t position) const {
    if (position <= oldest_) return 0;
    return position >= end() ? bytes_.size() : static_cast<std::size_t>(position - oldest_);
  }
  std::size_t line_start_at_or_after(std::size_t offset) const {
    if (offset == 0 || offset >= bytes_.size() || bytes_[offset - 1] == '\n') return offset;
    const auto feed = bytes_.find('\n', offset);
    return feed == std::string::npos ? bytes_.size() : feed + 1;
  }
  std::size_t line_start_at_or_before(std::size_t offset) const {
    if (offset == 0 || offset > bytes_.size() || bytes_[offset - 1] == '\n') return offset;
    const auto feed = bytes_.rfind('\n', offset - 1);
    return feed == std::string::npos ? 0 : feed + 1;
  }
  OutputWindow window(std::size_t from, std::size_t to) const {
    return {oldest_ + from, oldest_ + to, bytes_.substr(from, to - from)};
  }

  std::size_t capacity_;
  std::string bytes_;
  std::uint64_t oldest_ = 0;
};

}  // namespace tessaron
