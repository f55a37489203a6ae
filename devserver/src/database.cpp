/*
 * Runs SQL on one SQLite connection and reuses compiled statements. Database::take() hands out an
 * idle statement for a text or prepares one; the Statement around it binds, steps and reads, and
 * its destructor returns it through give_back(). That return goes through a plain pointer, so the
 * Database must outlive its Statements. A failed bind, step, prepare or script throws
 * DatabaseError. Transaction brackets calls on the same connection.
 */
#include "database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tessaron {
namespace {

// sqlite3_errmsg tells of the connection's latest call, so this must run before another call on
// it.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

Statement::Statement(Database& owner, std::string_view sql, sqlite3_stmt* stmt)
    : owner_(&owner), sql_(sql), stmt_(stmt) {}

Statement::Statement(Statement&& other) noexcept : owner_(other.owner_), sql_(other.sql_), stmt_(other.stmt_) {
  // A null stmt_ tells the destructor that nothing is left to give back; otherwise one statement
  // would enter the cache twice.
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (!stmt_) return;
  // The reset ends a half-read query, which would otherwise keep its read transaction open while
  // idle. It leaves bound values in place, so they are cleared separately.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  owner_->give_back(sql_, stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the viewed string may go
  // before next(). Indexes start at 1.
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(sqlite3_db_handle(stmt_), "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, Blob value) {
  if (sqlite3_bind_blob(stmt_, index, value.bytes.data(), static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(sqlite3_db_handle(stmt_), "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

bool Statement::next() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt_), "query");
}

void Statement::run() {
  while (next()) {
  }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The length is asked after the text, because fetching the text may convert the value and change
  // its size. NULL comes out as an empty string; optional_text() tells the two apart.
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::string Statement::blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  // Asked before text(), as the reported type is undefined once a conversion has taken place.
  if (is_null(column)) return std::nullopt;
  return text(column);
}

Database::Database(const std::filesystem::path& file) {
  // Created for the owner alone; SQLite gives its -wal and -shm files the same mode.
  if (const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    // The message is copied before the close frees the handle it belongs to. No destructor runs
    // for a constructor that throws, so the handle is closed here.
    const std::string message = "cannot open database " + file.string() + ": " +
                                (db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError(message);
  }
  sqlite3_busy_timeout(db_, 2000);
  // SQLite keeps foreign_keys per connection, so it is set at each open.
  exec_script("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
}

Database::~Database() {
  // Idle statements go first: sqlite3_close refuses while one is not finalised.
  for (auto& [sql, idle] : idle_) {
    for (auto* stmt : idle) sqlite3_finalize(stmt);
  }
  sqlite3_close(db_);
}

// With one text in two nested loops, the outer take() prepares A and the inner one B. B comes back
// first, then A, so the next take() gets A from the back of the list.
Statement Database::take(std::string_view sql) {
  auto entry = idle_.find(sql);
  if (entry == idle_.end()) entry = idle_.emplace(std::string(sql), std::vector<sqlite3_stmt*>()).first;
  // The map's key outlives every Statement: entries are never erased.
  const std::string_view key = entry->first;
  auto& idle = entry->second;
  if (!idle.empty()) {
    sqlite3_stmt* stmt = idle.back();
    idle.pop_back();
    return Statement(*this, key, stmt);
  }
  sqlite3_stmt* stmt = nullptr;
  // Compiles only the first statement in the text; several need exec_script().
  if (sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         nullptr) != SQLITE_OK) {
    fail(db_, "prepare");
  }
  ++prepared_count_;
  return Statement(*this, key, stmt);
}

void Database::give_back(std::string_view sql, sqlite3_stmt* stmt) {
  // The lookup cannot miss: sql is the key that take() handed out.
  auto& idle = idle_.find(sql)->second;
  if (idle.size() < idle_per_text) {
    idle.push_back(stmt);
  } else {
    sqlite3_finalize(stmt);
  }
}

void Database::exec_script(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw DatabaseError("sql: " + message);
  }
}

std::int64_t Database::last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

// IMMEDIATE takes the write lock now, so a busy database shows here and not halfway through the
// work. SQLite refuses a BEGIN inside a transaction, so these do not nest.
Transaction::Transaction(Database& db) : db_(db) { db_.exec_script("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (done_) return;
  // SQLite may have rolled back by itself after an error, which makes this ROLLBACK fail; an
  // exception leaving a destructor would end the program.
  try {
    db_.exec_script("ROLLBACK");
  } catch (const DatabaseError&) {
  }
}

void Transaction::commit() {
  db_.exec_script("COMMIT");
  // Set only after COMMIT succeeded; when it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace tessaron
