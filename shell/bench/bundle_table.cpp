// Prints the embedded bundle, asset by asset, beside the original build's
// totals. With --budget N it also fails when the stored stream exceeds N
// bytes, with --entry-budget N when the entry script exceeds N plain bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "embedded.hpp"

namespace {

// Fixed figures to compare with. They appear in the printed table only; whether the run fails
// depends on the budgets given.
constexpr std::size_t original_plain = 424'315;
constexpr std::size_t original_stored = 130'035;
constexpr std::size_t original_entry_script = 258'943;

// 424315 -> "424 315"
std::string grouped(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits still to come are a multiple of three: 1234567 gives "1 234
    // 567". The test on i keeps one from leading a number such as 424315.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// An empty whole gives 0 instead of a division by zero. Starting with 100.0 makes the sum a
// floating-point one: 130035 of 424315 is 30.6.
double percent(std::size_t part, std::size_t whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

bool is_entry_script(std::string_view path) { return path.starts_with("/assets/index-") && path.ends_with(".js"); }

// Prints one limit and whether the figure keeps to it.
bool within(const char* what, std::size_t figure, std::optional<std::size_t> limit) {
  // Without a limit nothing is printed and the figure passes.
  if (!limit) return true;
  // A figure equal to the limit is still within it.
  const bool kept = figure <= *limit;
  std::printf("budget: %s %s bytes at most: %s\n", what, grouped(*limit).c_str(), kept ? "within" : "EXCEEDED");
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::size_t> stored_budget, entry_budget;
  for (int i = 1; i + 1 < argc; i += 2) {
    const auto limit = static_cast<std::size_t>(std::atol(argv[i + 1]));
    if (std::strcmp(argv[i], "--budget") == 0) stored_budget = limit;
    if (std::strcmp(argv[i], "--entry-budget") == 0) entry_budget = limit;
  }

  const auto bundle = tessaron::embedded::bundle();
  std::size_t entry_script = 0;
  std::printf("%-46s %10s %7s\n", "asset", "plain", "plain%");
  for (const auto& asset : bundle.assets) {
    // The path is a view with a length and need not end in a null, so the precision tells printf
    // where to stop.
    std::printf("%-46.*s %10s %6.1f%%\n", static_cast<int>(asset.path.size()), asset.path.data(),
                grouped(asset.plain_size).c_str(), percent(asset.plain_size, bundle.plain_size));
    if (is_entry_script(asset.path)) entry_script = asset.plain_size;
  }
  const std::size_t stored = bundle.stored.size();
  std::printf("\n%-46s %10s %10s %7s\n", "", "plain", "stored", "stored%");
  std::printf("%-46s %10s %10s %6.1f%%\n", ("one stream, " + std::to_string(bundle.assets.size()) + " assets").c_str(),
              grouped(bundle.plain_size).c_str(), grouped(stored).c_str(), percent(stored, bundle.plain_size));
  std::printf("%-46s %10s %10s %6.1f%%\n", "original build, 30 assets", grouped(original_plain).c_str(),
              grouped(original_stored).c_str(), percent(original_stored, original_plain));
  // Here the base is the original's stored size, not the plain size as in the rows above, so under
  // 100 % means smaller than the original.
  std::printf("\nstored table: %s bytes, %.1f %% of the original's %s\n", grouped(stored).c_str(),
              percent(stored, original_stored), grouped(original_stored).c_str());
  std::printf("entry script: %s bytes plain, original %s\n", grouped(entry_script).c_str(),
              grouped(original_entry_script).c_str());

  // Both checks run before the results are joined; inside the && a failed first one would keep the
  // second budget line from being printed.
  const bool stored_kept = within("stored table", stored, stored_budget);
  const bool entry_kept = within("entry script", entry_script, entry_budget);
  return stored_kept && entry_kept ? 0 : 1;
}
