// Support tickets and player reports, filed by the seeded players.
#include <string>
#include <vector>

#include "database.hpp"
#include "seeding.hpp"

namespace tessaron {

void seed_tickets_and_reports(SeedContext& seed) {
  auto& random = seed.random;
  const auto& players = seed.player_ids;
  const std::vector<std::string> subjects = {"Lost items after the restart", "Cannot link my Minecraft account",
                                             "Ban appeal", "Payment not received", "Griefed base on Survival"};
  const std::vector<std::string> ticket_states = {"OPEN", "IN PROGRESS", "WAITING FOR PLAYER", "RESOLVED", "CLOSED"};
  for (int i = 0; i < 14; ++i) {
    const std::string account = random.pick(players);
    const std::string subject = random.pick(subjects);
    const std::string status = i < 7 ? ticket_states[i % 3] : random.pick(ticket_states);
    const std::int64_t created = seed.now_ms - random.below(20 * seed_day);
    seed.db
        .query("INSERT INTO tickets (id, account_id, subject, status, created_at) VALUES (?, ?, ?, ?, ?)", 1001 + i,
               account, subject, status, created)
        .run();
  }
  const std::vector<std::string> report_reasons = {"Cheating", "Chat abuse", "Griefing", "Scamming"};
  const std::vector<std::string> report_states = {"OPEN", "INVESTIGATING", "RESOLVED", "DISMISSED"};
  for (int i = 0; i < 11; ++i) {
    const std::string reporter = random.pick(players);
    const std::string target = random.pick(players);
    const std::string reason = random.pick(report_reasons);
    const std::string status = i < 5 ? report_states[i % 2] : random.pick(report_states);
    const std::int64_t created = seed.now_ms - random.below(10 * seed_day);
    seed.db
        .query("INSERT INTO reports (id, reporter_id, target_id, reason, status, created_at) VALUES (?, ?, ?, ?, ?, ?)",
               2001 + i, reporter, target, reason, status, created)
        .run();
  }
}

}  // namespace tessaron
