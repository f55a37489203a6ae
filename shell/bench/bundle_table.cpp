// Prints the embedded bundle, asset by asset, beside the original build's
// totals; with --budget N it also fails when the stored table exceeds N bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "embedded.hpp"

namespace {

constexpr std::size_t original_plain = 424'315;
constexpr std::size_t original_stored = 130'035;
constexpr std::size_t original_entry_script = 258'943;

// 424315 -> "424 315"
std::string grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

double percent(std::size_t part, std::size_t whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

bool is_entry_script(std::string_view path) { return path.starts_with("/assets/index-") && path.ends_with(".js"); }

}  // namespace

int main(int argc, char** argv) {
  long budget = -1;
  if (argc == 3 && std::strcmp(argv[1], "--budget") == 0) budget = std::atol(argv[2]);

  std::size_t plain = 0, stored = 0, entry_script = 0;
  std::printf("%-46s %10s %10s %7s\n", "asset", "plain", "stored", "stored%");
  for (const auto& asset : tessaron::embedded::assets()) {
    std::printf("%-46.*s %10s %10s %6.1f%%\n", static_cast<int>(asset.path.size()), asset.path.data(),
                grouped(asset.plain_size).c_str(), grouped(asset.stored.size()).c_str(),
                percent(asset.stored.size(), asset.plain_size));
    plain += asset.plain_size;
    stored += asset.stored.size();
    if (is_entry_script(asset.path)) entry_script = asset.plain_size;
  }
  const auto count = tessaron::embedded::assets().size();
  std::printf("%-46s %10s %10s %6.1f%%\n", ("total, " + std::to_string(count) + " assets").c_str(),
              grouped(plain).c_str(), grouped(stored).c_str(), percent(stored, plain));
  std::printf("%-46s %10s %10s %6.1f%%\n", "original build, 30 assets", grouped(original_plain).c_str(),
              grouped(original_stored).c_str(), percent(original_stored, original_plain));
  std::printf("\nstored table: %s bytes, %.1f %% of the original's %s\n", grouped(stored).c_str(),
              percent(stored, original_stored), grouped(original_stored).c_str());
  std::printf("entry script: %s bytes plain, original %s\n", grouped(entry_script).c_str(),
              grouped(original_entry_script).c_str());

  if (budget >= 0) {
    const bool within = stored <= static_cast<std::size_t>(budget);
    std::printf("budget: %s bytes stored at most: %s\n", grouped(static_cast<std::size_t>(budget)).c_str(),
                within ? "within" : "EXCEEDED");
    return within ? 0 : 1;
  }
  return 0;
}
