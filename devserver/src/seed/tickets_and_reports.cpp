// Support tickets and player reports, filed by the seeded players: tickets in
// every status (ban appeals among them name a seeded ban), with a
// conversation, internal notes and pictures; reports in every status and
// category, some with evidence, notes and a public outcome.
#include <string>
#include <vector>

#include "database.hpp"
#include "resources/cases.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

// Two small pictures, as a player's browser would send them.
const std::vector<std::string> seed_pictures = {
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAIAAACDRijCAAAAJUlEQVR42mOQi9KAoxNIiFRxhmFsECWakcWHs0Gj6W"
    "g0HVHBIAACOW+Qh02oFwAAAABJRU5ErkJggg==",
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAACAAAAAUCAIAAABj86gYAAAAM0lEQVR42mOImnYHDVUEaKAhStQwjFowAiygrnGYak"
    "YtGAkW0DyZaiyIoikatWDUAsoRAMJSOGaregDeAAAAAElFTkSuQmCC",
};

// Falls back to the account id when there is no such account, so the caller always has some text
// to use as an author.
std::string username_of(Database& db, const std::string& account) {
  auto row = db.query("SELECT username FROM accounts WHERE id = ?", account);
  return row.next() ? row.text(0) : account;
}

struct Ban {
  std::string account;
  std::int64_t punishment;
};

// Reads records that an earlier seed step has to have written. Ordering by id makes the choice the
// same on every run; fewer than three bans, or none, is fine, as the caller checks the size.
std::vector<Ban> seeded_bans(Database& db) {
  std::vector<Ban> bans;
  auto row = db.query("SELECT account_id, punishment_id FROM player_records WHERE type = 'BAN' ORDER BY id LIMIT 3");
  while (row.next()) bans.push_back({row.text(0), row.integer(1)});
  return bans;
}

// Needs seed.player_ids filled: pick takes a remainder by the size of the list, which must not be
// zero.
void seed_tickets(SeedContext& seed) {
  auto& random = seed.random;
  auto& db = seed.db;
  const std::vector<std::string> subjects = {"Lost items after the restart", "Cannot link my Minecraft account",
                                             "Payment not received", "Griefed base on Survival"};
  const std::vector<std::string> staff = {"support", "moderator", "admin"};
  const auto bans = seeded_bans(db);
  // Stored once, and its id is shared by every ticket that shows a picture.
  const auto picture = store_picture(db, read_picture(seed_pictures[0]));
  for (int i = 0; i < 14; ++i) {
    const std::int64_t id = 1001 + i;
    // True for i = 2, 7 and 12, where i / 5 gives 0, 1 and 2, so each appeal has a ban of its own.
    // With only two bans, i = 12 becomes an ordinary ticket.
    const bool appeal = i % 5 == 2 && static_cast<std::size_t>(i / 5) < bans.size();
    // An appeal belongs to the banned account and draws no random number here or for its subject,
    // so the number of bans found also shifts what later tickets draw.
    const std::string account = appeal ? bans[i / 5].account : random.pick(seed.player_ids);
    const std::string subject = appeal ? "Ban appeal" : random.pick(subjects);
    // Statuses go round in turn instead of being drawn, so each one turns up as long as there are
    // no more of them than tickets.
    const std::string status(ticket_statuses[i % ticket_statuses.size()]);
    const std::string priority(case_priorities[random.below(case_priorities.size())]);
    const bool handled = status != "OPEN";
    const std::string assigned = handled ? random.pick(staff) : "";
    // At least one hour before now_ms, so that the claim, dated an hour after the ticket, does not
    // lie in the future.
    const std::int64_t created = seed.now_ms - random.below(20 * seed_day) - seed_hour;
    db.query("INSERT INTO tickets (id, account_id, subject, status, created_at, priority, punishment_id, assigned) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             id, account, subject, status, created, priority,
             appeal ? std::optional(bans[i / 5].punishment) : std::nullopt, assigned)
        .run();
    const std::string player = username_of(db, account);
    // The file name and the picture id are set together or are both null.
    const auto message = [&](const std::string& author, const std::string& text, bool internal, std::int64_t at,
                             bool with_picture = false) {
      db.query("INSERT INTO ticket_messages (ticket_id, author, text, internal, filename, picture_id, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               id, author, text, internal ? 1 : 0, with_picture ? std::optional<std::string>("screenshot.png") : std::nullopt,
               with_picture ? std::optional(picture) : std::nullopt, at)
          .run();
    };
    // The player's opening message; i = 1, 5, 9 and 13 carry the picture, which are tickets 1002,
    // 1006, 1010 and 1014.
    message(player, appeal ? "I think my ban was a mistake.\nPlease look at it again." : subject + ", please help.",
            false, created, i % 4 == 1);
    append_audit(db, "ticket", id, player, "opened the ticket", created);
    // An open ticket ends here, with nobody assigned and no reply.
    if (!handled) continue;
    const std::int64_t answered = created + seed_hour;
    message(assigned, "Checking the logs for this now.", true, answered);
    message(assigned, "Thanks for writing in. We are looking into it.", false, answered + seed_minute);
    append_audit(db, "ticket", id, assigned, "claimed the ticket (IN PROGRESS)", answered);
    // The claim above already records IN PROGRESS, so only a ticket that has moved beyond it needs
    // a second line.
    if (status != "IN PROGRESS") append_audit(db, "ticket", id, assigned, "set the status to " + status, answered + seed_minute);
  }
}

void seed_reports(SeedContext& seed) {
  auto& random = seed.random;
  auto& db = seed.db;
  // Indexed by category, so there must be a text for each entry of report_categories, in the same
  // order.
  const std::vector<std::string> accounts = {
      "Flew across the spawn and hit me from ten blocks away.", "Kept insulting me in the global chat.\nScreens attached.",
      "Broke down the walls of our town hall.", "Took my diamonds for a trade and logged off.",
      "Spams advertisements for another server."};
  const std::vector<std::string> staff = {"moderator", "admin"};
  std::vector<std::int64_t> pictures;
  // Keeps the order of seed_pictures; the reports refer to these stored ids instead of storing a
  // picture each.
  for (const auto& url : seed_pictures) pictures.push_back(store_picture(db, read_picture(url)));
  for (int i = 0; i < 12; ++i) {
    const std::int64_t id = 2001 + i;
    const std::string reporter = random.pick(seed.player_ids);
    std::string target = random.pick(seed.player_ids);
    if (target == reporter) target = seed.player_ids[(i + 1) % seed.player_ids.size()];
    const auto category_index = static_cast<std::size_t>(i) % report_categories.size();
    // Adding i / 2 shifts the statuses against the categories: before the remainder, i = 0 to 4
    // gives 0, 1, 3, 4, 6. This way the two lists do not simply advance in step.
    const std::string status(report_statuses[(i / 2 + i) % report_statuses.size()]);
    const std::string priority(case_priorities[random.below(case_priorities.size())]);
    const bool handled = status != "OPEN";
    const std::string assigned = handled ? random.pick(staff) : "";
    // Only the two closing statuses have an outcome. The same text goes into the report's row and
    // into its last audit line.
    const std::string result = status == "RESOLVED"    ? "Thank you, we have acted on your report."
                               : status == "DISMISSED" ? "We found no rule broken."
                                                       : "";
    const std::int64_t created = seed.now_ms - random.below(10 * seed_day) - seed_hour;
    // True for i = 0, 3, 6 and 9; with two pictures, i % 2 then gives 0, 1, 0, 1, so both are
    // used.
    const bool evidence = i % 3 == 0;
    db.query("INSERT INTO reports (id, reporter_id, target_id, reason, status, created_at, category, priority, "
             "assigned, result, evidence_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             id, reporter, target, accounts[category_index], status, created, report_categories[category_index], priority,
             assigned, result, evidence ? std::optional(pictures[i % pictures.size()]) : std::nullopt)
        .run();
    append_audit(db, "report", id, username_of(db, reporter), "filed the report", created);
    if (!handled) continue;
    const std::int64_t taken = created + seed_hour;
    db.query("INSERT INTO report_notes (report_id, author, text, created_at) VALUES (?, ?, ?, ?)", id, assigned,
             "Watched the replay of the incident.", taken)
        .run();
    append_audit(db, "report", id, assigned, "claimed the report (INVESTIGATING)", taken);
    // A report still under investigation ends with the claim; the others get a closing line one
    // minute later.
    if (status != "INVESTIGATING") {
      append_audit(db, "report", id, assigned, "set the status to " + status + " with the outcome: " + result,
            taken + seed_minute);
    }
  }
}

}  // namespace

// Both draw from the same random sequence, so swapping them would change the data of each.
void seed_tickets_and_reports(SeedContext& seed) {
  seed_tickets(seed);
  seed_reports(seed);
}

}  // namespace tessaron
