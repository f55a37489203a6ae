// The same few notices for every staff account, some of them read.
#include <optional>

#include "database.hpp"
#include "seeding.hpp"

namespace tessaron {

// The notices are plain copies for each account, so reading one as admin leaves the moderator's
// unread.
void seed_notices(SeedContext& seed) {
  struct NoticeSeed {
    std::string_view text;
    std::int64_t minutes_ago;
    bool read;
  };
  const NoticeSeed notices[] = {
      {"Welcome to TESSARON.\nYour sessions and security history are under Settings.", 60 * 24 * 6, true},
      {"Maintenance window on Thursday 02:00–03:00 UTC: the survival server restarts.", 60 * 5, false},
      {"You were assigned ticket #1004: \"Lost items after the restart\".", 42, false},
  };
  for (const auto& account : demo_accounts) {
    // Players are skipped; these texts speak to staff.
    if (account.role == player_role) continue;
    for (const auto& notice : notices) {
      // The welcome notice is 60 * 24 * 6 minutes old, which is six days. Its read_at falls one
      // minute after that, while an unread notice gets no read_at at all.
      const std::int64_t created = seed.now_ms - notice.minutes_ago * seed_minute;
      seed.db
          .query("INSERT INTO notices (account_id, text, created_at, read_at) VALUES (?, ?, ?, ?)", account.id,
                 notice.text, created,
                 notice.read ? std::optional<std::int64_t>(created + seed_minute) : std::nullopt)
          .run();
    }
  }
}

}  // namespace tessaron
