#pragma once
// What the seed files share: the one random sequence, the demo accounts and
// the context every seed step gets.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron {

class Database;

// splitmix64: the same sequence on every platform and standard library.
class SeedRandom {
 public:
  explicit SeedRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::int64_t below(std::int64_t bound) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound)); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(below(static_cast<std::int64_t>(items.size())))]; }
  std::string uuid() {
    const std::uint64_t a = next(), b = next();
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xfff),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return text;
  }

 private:
  std::uint64_t state_;
};

// What one seed step works with. The steps draw from one random sequence in
// their order, so a step added at the end leaves the data before it as it was.
struct SeedContext {
  Database& db;
  const std::string& password;  // the demo accounts'; empty: they cannot sign in
  std::int64_t now_ms;
  SeedRandom random{0x7e55a201};
  std::vector<std::string> player_ids;  // the players' seed fills it
};

inline constexpr std::int64_t seed_minute = 60'000;
inline constexpr std::int64_t seed_hour = 60 * seed_minute;
inline constexpr std::int64_t seed_day = 24 * seed_hour;

// The roles roles.cpp seeds, by id.
enum SeedRole : int { admin_role = 1, moderator_role = 2, support_role = 3, player_role = 4 };

struct DemoAccount {
  std::string_view id;
  std::string_view username;
  std::string_view rank;
  SeedRole role;
  std::int64_t joined_days_ago;
};
inline constexpr std::array<DemoAccount, 4> demo_accounts = {{
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a01", "admin", "Owner", admin_role, 900},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a02", "moderator", "Staff", moderator_role, 600},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a03", "support", "Staff", support_role, 300},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a04", "visitor", "Player", player_role, 20},
}};

}  // namespace tessaron
