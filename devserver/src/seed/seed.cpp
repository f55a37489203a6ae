#include "seed.hpp"

#include <string>
#include <vector>

#include "database.hpp"
#include "seeding.hpp"

namespace tessaron {

// The seed steps in the order they run, one line each; each is defined in its
// file beside this one as `void seed_NAME(SeedContext&)`. A new one goes at the
// end, so that the random numbers the earlier ones draw stay the same.
#define TESSARON_SEEDS(STEP) \
  STEP(roles)                \
  STEP(accounts)             \
  STEP(notices)              \
  STEP(players)              \
  STEP(tickets_and_reports)  \
  STEP(game_servers)         \
  STEP(boards)               \
  STEP(chat)                 \
  STEP(recruitment)

#define TESSARON_DECLARE_SEED(name) void seed_##name(SeedContext& seed);
TESSARON_SEEDS(TESSARON_DECLARE_SEED)
#undef TESSARON_DECLARE_SEED

bool database_is_empty(Database& db) {
  auto rows = db.query("SELECT count(*) FROM accounts");
  return rows.next() && rows.integer(0) == 0;
}

void seed_demo_data(Database& db, const std::string& password, std::int64_t now_ms) {
  SeedContext seed{db, password, now_ms};
#define TESSARON_RUN_SEED(name) seed_##name(seed);
  TESSARON_SEEDS(TESSARON_RUN_SEED)
#undef TESSARON_RUN_SEED
}

void reset_demo_data(Database& db, const std::string& password, std::int64_t now_ms) {
  std::vector<std::string> tables;
  {
    auto rows = db.query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (rows.next()) tables.push_back(rows.text(0));
  }
  Transaction transaction(db);
  db.exec_script("PRAGMA defer_foreign_keys = ON");
  for (const auto& table : tables) {
    // Table names come from sqlite_master, not from a request; quoted as identifiers.
    std::string quoted = "\"";
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    db.exec_script("DELETE FROM " + quoted + "\"");
  }
  seed_demo_data(db, password, now_ms);
  transaction.commit();
}

}  // namespace tessaron
