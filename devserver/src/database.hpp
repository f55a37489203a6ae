#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaron {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database;

// Bytes bound as a BLOB rather than as text (images, files).
struct Blob {
  std::string_view bytes;
};

// One use of a cached prepared statement: bind, step, read columns. It resets
// the statement when it goes and gives it back to its database's cache.
class Statement {
 public:
  Statement(Database& owner, std::string_view sql, sqlite3_stmt* stmt);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, Blob value);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }

  // Steps once; true while a row is available.
  bool next();
  // Steps to the end, for statements that return no rows.
  void run();

  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;  // a BLOB's bytes as they are
  std::optional<std::string> optional_text(int column) const;
  // A BLOB column's bytes as they were stored.
  std::string blob(int column) const;

 private:
  Database* owner_;
  std::string_view sql_;  // the cache's own copy of the text
  sqlite3_stmt* stmt_;
};

// One SQLite connection in WAL mode, with a cache of prepared statements.
// A cached statement is handed out only while no live Statement uses it, so
// the same SQL can run inside a loop over itself: each live use of one text
// has its own prepared statement, and a few idle ones are kept per text.
// Not thread-safe: the server uses it from its one network thread only.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A prepared statement for fixed SQL text, with the arguments bound in order.
  template <class... Args>
  Statement query(std::string_view sql, const Args&... args) {
    Statement statement = take(sql);
    int index = 0;
    (statement.bind(++index, args), ...);
    return statement;
  }
  // Runs fixed SQL text that may hold several statements (schema, pragmas).
  void exec_script(const std::string& sql);

  std::int64_t last_insert_id() const;
  int changes() const;
  // How many statements were prepared since the connection opened.
  std::size_t prepared_count() const { return prepared_count_; }

  // Idle statements kept per SQL text; more are finalised when they come back.
  static constexpr std::size_t idle_per_text = 4;

 private:
  friend class Statement;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };

  Statement take(std::string_view sql);
  void give_back(std::string_view sql, sqlite3_stmt* stmt);

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> idle_;
  std::size_t prepared_count_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without commit().
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace tessaron
