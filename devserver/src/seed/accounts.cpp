// The four demo accounts the staff sign in with.
#include <map>
#include <mutex>
#include <optional>

#include "crypto.hpp"
#include "database.hpp"
#include "seed.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

// Hashing is the slow part of a reset: each demo account's hash is made once
// per process and password.
std::string demo_password_hash(std::string_view username, const std::string& password) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  std::lock_guard lock(mutex);
  // The user name is part of the key, so accounts sharing a password still get a hash each.
  auto& hash = cache[{std::string(username), password}];
  if (hash.empty()) hash = crypto::hash_password(password);
  return hash;
}

// With an empty password no hash is made, and the cache is not touched.
std::optional<std::string> demo_hash_or_none(std::string_view username, const std::string& password) {
  if (password.empty()) return std::nullopt;
  return demo_password_hash(username, password);
}

}  // namespace

// Writes role ids but not the roles themselves. It draws nothing from seed.random, so changes here
// leave the random data of other seeders as it was.
void seed_accounts(SeedContext& seed) {
  for (const auto& account : demo_accounts) {
    const std::string email = std::string(account.username) + "@" + std::string(demo_email_domain);
    seed.db
        .query(
            "INSERT INTO accounts (id, username, email, password_hash, rank, joined_at, language) "
            "VALUES (?, ?, ?, ?, ?, ?, 'en-GB')",
            account.id, account.username, email, demo_hash_or_none(account.username, seed.password), account.rank,
            seed.now_ms - account.joined_days_ago * seed_day)
        .run();
    seed.db.query("INSERT INTO account_roles (account_id, role_id) VALUES (?, ?)", account.id,
                  static_cast<int>(account.role))
        .run();
  }
}

// Finds the accounts by their fixed ids, so renamed ones are still updated. The single commit
// comes after the last update, so the accounts do not end up with a mix of old and new passwords
// when one update throws.
void set_demo_passwords(Database& db, const std::string& password) {
  Transaction transaction(db);
  for (const auto& account : demo_accounts) {
    db.query("UPDATE accounts SET password_hash = ? WHERE id = ?", demo_hash_or_none(account.username, password),
             account.id)
        .run();
  }
  transaction.commit();
}

}  // namespace tessaron
