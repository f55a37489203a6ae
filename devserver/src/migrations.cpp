/*
 * Cuts the compiled-in schema into numbered steps and runs those the database has not had yet.
 * SQLite's user_version holds the last step applied, so a later start resumes right after it.
 */
#include "migrations.hpp"

#include <sstream>
#include <stdexcept>

#include "database.hpp"

namespace tessaron {

std::vector<Migration> parse_migrations(const std::string& schema) {
  static const std::string marker = "-- migration: ";
  std::vector<Migration> migrations;
  std::istringstream lines(schema);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(marker, 0) == 0) {
      const int version = std::stoi(line.substr(marker.size()));
      // With two migrations stored only number 3 is accepted; a gap or a repeat throws. Text
      // before the first marker is dropped.
      if (version != static_cast<int>(migrations.size()) + 1) {
        throw std::runtime_error("schema.sql: migration " + std::to_string(version) + " is out of order");
      }
      migrations.push_back({version, {}});
    } else if (!migrations.empty()) {
      migrations.back().sql += line + '\n';
    }
  }
  return migrations;
}

int migrate(Database& db) {
  int version = 0;
  {
    // The block ends this query before any migration changes the schema.
    auto current = db.query("PRAGMA user_version");
    if (current.next()) version = static_cast<int>(current.integer(0));
  }
  for (const auto& migration : parse_migrations(schema_sql)) {
    // At user_version 2, steps 1 and 2 are skipped and 3 is the first to run.
    if (migration.version <= version) continue;
    Transaction transaction(db);
    db.exec_script(migration.sql);
    // PRAGMA takes no bound parameters; the version is our own number.
    db.exec_script("PRAGMA user_version = " + std::to_string(migration.version));
    transaction.commit();
    version = migration.version;
  }
  return version;
}

}  // namespace tessaron
