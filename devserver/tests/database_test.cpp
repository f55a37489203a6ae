/*
 * Checks how Database shares prepared statements between queries of the same text, and which
 * permissions its files get. The fixture opens a new file holding 1, 2 and 3, and the tests
 * compare prepared_count before and after to learn how many statements were really prepared. A
 * statement is in use while the object from query lives, so the inner blocks decide when it goes
 * back. The last test works on a file of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "database.hpp"

namespace tessaron {
namespace {

class CachedStatements : public ::testing::Test {
 protected:
  CachedStatements()
      : file_(std::filesystem::temp_directory_path() /
              ("tessaron-database-test-" + std::to_string(std::random_device()()) + ".db")),
        db(file_) {
    db.exec_script("CREATE TABLE numbers (n INTEGER); INSERT INTO numbers VALUES (1), (2), (3);");
  }
  ~CachedStatements() override {
    // The journal files need not exist: remove returns false for a missing file and does not
    // throw.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_.string() + suffix);
  }

  static constexpr const char* all_numbers = "SELECT n FROM numbers WHERE n >= ? ORDER BY n";

  // Must stay above db, since members are initialised in this order and db opens this path.
  std::filesystem::path file_;
  Database db;
};

TEST_F(CachedStatements, TheSameQueryInsideALoopOverItselfLeavesTheOuterOneWhereItWas) {
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  auto outer = db.query(all_numbers, 1);
  // Bounded, so that an outer statement reset by the inner one fails instead of looping.
  for (int step = 0; step < 10 && outer.next(); ++step) {
    // Same text as the outer query, so handing out the statement already in use would rebind and
    // rewind it. Outer 1 pairs with 1, 2, 3, outer 2 with 2, 3 and outer 3 with 3.
    auto inner = db.query(all_numbers, outer.integer(0));
    while (inner.next()) pairs.emplace_back(outer.integer(0), inner.integer(0));
  }
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {{1, 1}, {1, 2}, {1, 3}, {2, 2},
                                                                       {2, 3}, {3, 3}};
  EXPECT_EQ(pairs, expected);
}

TEST_F(CachedStatements, AreReusedOnceDoneAndPreparedAfreshOnlyWhileInUse) {
  const auto before = db.prepared_count();
  for (int i = 0; i < 5; ++i) {
    auto rows = db.query(all_numbers, i);
    // One step only: for 0 to 3 the statement goes back with a row current, for 4 it has found
    // none. Both must be reusable.
    rows.next();
  }
  EXPECT_EQ(db.prepared_count() - before, 1u) << "one after another, one statement serves";
  {
    auto first = db.query(all_numbers, 1);
    auto second = db.query(all_numbers, 2);
    ASSERT_TRUE(first.next());
    ASSERT_TRUE(second.next());
    EXPECT_EQ(first.integer(0), 1) << "each keeps its own bindings";
    EXPECT_EQ(second.integer(0), 2);
  }
  // The first query took the idle statement and the second, finding it in use, had one prepared: 1
  // + 1.
  EXPECT_EQ(db.prepared_count() - before, 2u);
  {
    auto again_first = db.query(all_numbers, 3);
    auto again_second = db.query(all_numbers, 3);
  }
  EXPECT_EQ(db.prepared_count() - before, 2u) << "both came back to the cache";
}

TEST_F(CachedStatements, KeepOnlyAFewIdleOnesPerText) {
  const auto before = db.prepared_count();
  {
    std::vector<Statement> live;
    for (std::size_t i = 0; i < Database::idle_per_text + 3; ++i) live.push_back(db.query(all_numbers, 1));
  }
  const auto made = db.prepared_count() - before;
  EXPECT_EQ(made, Database::idle_per_text + 3);
  {
    std::vector<Statement> live;
    // One more than the cache keeps, so all but one are served from it and a single statement is
    // prepared.
    for (std::size_t i = 0; i < Database::idle_per_text + 1; ++i) live.push_back(db.query(all_numbers, 1));
  }
  EXPECT_EQ(db.prepared_count() - before, made + 1) << "the extra ones were finalised, the kept ones reused";
}

TEST(DatabaseFile, IsCreatedForItsOwnerAloneAndSoAreItsJournalFiles) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("tessaron-database-mode-" + std::to_string(std::random_device()()) + ".db");
  {
    Database db(file);
    db.exec_script("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1);");
    const auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    // Looked at while the database is open, because SQLite normally deletes the -wal and -shm
    // files when the last connection closes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const auto path = file.string() + suffix;
      ASSERT_TRUE(std::filesystem::exists(path)) << path;
      EXPECT_EQ(std::filesystem::status(path).permissions() & others, std::filesystem::perms::none) << path;
    }
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace
}  // namespace tessaron
