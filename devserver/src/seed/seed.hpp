#pragma once
// The demo data: one seed file a resource family beside this one, run in the
// order seed.cpp lists them.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

class Database;

inline constexpr std::string_view demo_email_domain = "example.net";

// Fills empty tables with the demo data: roles and permissions, the four demo
// accounts with `password` (none when empty), players with records and
// statistics, notices, tickets and reports. Deterministic but for the times,
// which are relative to `now_ms`.
void seed_demo_data(Database& db, const std::string& password, std::int64_t now_ms);
// Gives the demo accounts `password`, keeping everything else.
void set_demo_passwords(Database& db, const std::string& password);
// Empties every table and seeds afresh, in one transaction.
void reset_demo_data(Database& db, const std::string& password, std::int64_t now_ms);
bool database_is_empty(Database& db);

}  // namespace tessaron
