/*
 * Fills the database with fixed demo content: roles with their permissions, four accounts, notices
 * for the staff among them, and players. seed_demo_data only inserts, so it suits a database in
 * which database_is_empty finds no accounts; reset_demo_data clears the tables first and does both
 * steps in one transaction. Roles, accounts and notices are tied together by the literal role ids
 * in the tables below, which have to agree. Times are counted back from the caller's now_ms, and
 * password hashes stay in a process-wide cache that later resets reuse.
 */
#include "seed.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <mutex>
#include <vector>

#include "crypto.hpp"
#include "database.hpp"

namespace tessaron {
namespace {

struct RoleSeed {
  int id;
  std::string_view name;
  int level;
  std::vector<std::string_view> permissions;
};

// Every permission the devserver knows. The console itself checks six of them
// (servers.read, releases.manage, servers.manage, users.read, roles.manage, audit.read).
const std::vector<std::string_view> all_permissions = {
    "staff.access",  "servers.read",       "servers.manage",     "releases.manage", "users.read",
    "roles.manage",  "audit.read",         "logs.read",          "players.read",    "players.email",
    "players.notes", "punishments.create", "punishments.revoke", "tickets.read",    "tickets.manage",
    "reports.read",  "reports.manage",     "chat.read",          "chat.write",      "news.manage",
    "host.read",     "host.manage",        "boards.read",        "boards.manage",   "recruitment.manage"};

// Keeps the order of all_permissions; a name in left_out that is not in that list has no effect.
// The moderator's two exclusions leave 23 of 25, and a permission added above reaches admin and
// moderator without another edit.
std::vector<std::string_view> all_except(std::initializer_list<std::string_view> left_out) {
  std::vector<std::string_view> kept;
  for (auto permission : all_permissions) {
    if (std::find(left_out.begin(), left_out.end(), permission) == left_out.end()) kept.push_back(permission);
  }
  return kept;
}

const std::vector<RoleSeed>& role_seeds() {
  static const std::vector<RoleSeed> roles = {
      {1, "admin", 100, all_permissions},
      {2, "moderator", 60, all_except({"releases.manage", "servers.manage"})},
      {3, "support", 30,
       {"staff.access", "tickets.read", "tickets.manage", "reports.read", "reports.manage", "chat.read", "chat.write",
        "players.read", "players.notes"}},
      {4, "player", 0, {}},
  };
  return roles;
}

// role must be the id of an entry in role_seeds, because it is written to account_roles as it
// stands.
struct DemoAccount {
  std::string_view id;
  std::string_view username;
  std::string_view rank;
  int role;
  std::int64_t joined_days_ago;
};

const DemoAccount demo_accounts[] = {
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a01", "admin", "Owner", 1, 900},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a02", "moderator", "Staff", 2, 600},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a03", "support", "Staff", 3, 300},
    {"5f0c2a6e-0d1b-4b8e-9a61-3c2f7d1e0a04", "visitor", "Player", 4, 20},
};

// Hashing is the slow part of a reset: each demo account's hash is made once
// per process and password.
std::string demo_password_hash(std::string_view username, const std::string& password) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  // Held while hashing too, so two callers never compute the same entry twice; the second waits
  // and finds it.
  std::lock_guard lock(mutex);
  auto& hash = cache[{std::string(username), password}];
  // An empty string marks an entry not yet computed, so if hash_password throws, the next call
  // tries again.
  if (hash.empty()) hash = crypto::hash_password(password);
  return hash;
}

// An empty password yields no hash at all instead of a hash of the empty string.
std::optional<std::string> demo_hash_or_none(std::string_view username, const std::string& password) {
  if (password.empty()) return std::nullopt;
  return demo_password_hash(username, password);
}

void seed_notices(Database& db, std::int64_t now_ms) {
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
    // Role 4 is the player role, so visitor gets no notices.
    if (account.role == 4) continue;
    for (const auto& notice : notices) {
      // A notice from 42 minutes ago is created at now_ms - 2,520,000; one marked read gets a
      // read_at one minute after its creation.
      const std::int64_t created = now_ms - notice.minutes_ago * 60'000;
      db.query("INSERT INTO notices (account_id, text, created_at, read_at) VALUES (?, ?, ?, ?)", account.id,
               notice.text, created, notice.read ? std::optional<std::int64_t>(created + 60'000) : std::nullopt)
          .run();
    }
  }
}

}  // namespace

// Looks at accounts alone; rows in other tables do not count.
bool database_is_empty(Database& db) {
  auto rows = db.query("SELECT count(*) FROM accounts");
  return rows.next() && rows.integer(0) == 0;
}

// Opens no transaction itself, so a caller that needs all or nothing has to wrap it, as
// reset_demo_data does.
void seed_demo_data(Database& db, const std::string& password, std::int64_t now_ms) {
  for (const auto& role : role_seeds()) {
    db.query("INSERT INTO roles (id, name, level) VALUES (?, ?, ?)", role.id, role.name, role.level).run();
    for (auto permission : role.permissions) {
      db.query("INSERT INTO role_permissions (role_id, permission) VALUES (?, ?)", role.id, permission).run();
    }
  }
  for (const auto& account : demo_accounts) {
    const std::string email = std::string(account.username) + "@" + std::string(demo_email_domain);
    db.query(
          "INSERT INTO accounts (id, username, email, password_hash, rank, joined_at, language) "
          "VALUES (?, ?, ?, ?, ?, ?, 'en-GB')",
          account.id, account.username, email, demo_hash_or_none(account.username, password), account.rank,
          now_ms - account.joined_days_ago * 86'400'000)
        .run();
    db.query("INSERT INTO account_roles (account_id, role_id) VALUES (?, ?)", account.id, account.role).run();
  }
  seed_notices(db, now_ms);
  seed_players(db, now_ms);
}

// Hashes are computed inside the transaction, and nothing is committed until all four updates have
// run. An account that no longer exists simply matches no row.
void set_demo_passwords(Database& db, const std::string& password) {
  Transaction transaction(db);
  for (const auto& account : demo_accounts) {
    db.query("UPDATE accounts SET password_hash = ? WHERE id = ?", demo_hash_or_none(account.username, password),
             account.id)
        .run();
  }
  transaction.commit();
}

void reset_demo_data(Database& db, const std::string& password, std::int64_t now_ms) {
  std::vector<std::string> tables;
  {
    // The names are collected in a scope of their own, so the query on sqlite_master is finished
    // before the deletes start.
    auto rows = db.query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (rows.next()) tables.push_back(rows.text(0));
  }
  Transaction transaction(db);
  // Tables are emptied in name order, accounts before account_roles, so foreign keys may be broken
  // in between. SQLite then checks them at commit; it drops this setting at each commit, so it has
  // to be set inside the transaction.
  db.exec_script("PRAGMA defer_foreign_keys = ON");
  for (const auto& table : tables) {
    // Table names come from sqlite_master, not from a request; quoted as identifiers.
    std::string quoted = "\"";
    // A quote inside a name is doubled: a"b becomes "a""b".
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    db.exec_script("DELETE FROM " + quoted + "\"");
  }
  seed_demo_data(db, password, now_ms);
  transaction.commit();
}

}  // namespace tessaron
