#pragma once
#include <string>
#include <vector>

namespace tessaron {

class Database;

// The text of devserver/schema.sql, compiled in.
extern const char* const schema_sql;

struct Migration {
  int version;
  std::string sql;
};

// Splits a schema text at its "-- migration: N" lines; versions must rise by one from 1.
std::vector<Migration> parse_migrations(const std::string& schema);

// Applies every migration above the database's user_version, each in its own
// transaction together with the new user_version. Returns the version reached.
int migrate(Database& db);

}  // namespace tessaron
