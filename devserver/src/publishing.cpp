/*
 * Writes news articles, their history and the accounts' notices, and publishes what has fallen
 * due. The smaller functions open no transaction themselves, so a caller can combine them into
 * one; publish_due() does so for queued release drafts and scheduled articles alike.
 */
#include "publishing.hpp"

#include "services.hpp"

namespace tessaron {

namespace {
constexpr std::string_view clock_actor = "scheduler";
}

// Copies revision and status from the article's row, so it must run after the change it records.
// An unknown id adds no row.
void record_article_change(Database& db, std::int64_t article, std::int64_t now, std::string_view actor,
                           std::string_view action) {
  db.query(
        "INSERT INTO news_history (article_id, created_at, actor, action, revision, status) "
        "SELECT id, ?, ?, ?, revision, status FROM news_articles WHERE id = ?",
        now, actor, action, article)
      .run();
}

std::int64_t publish_article(Database& db, std::int64_t now, std::string_view actor, const std::string& title,
                             const std::string& body) {
  db.query(
        "INSERT INTO news_articles (title, body, kind, status, published_at, updated_at) "
        "VALUES (?, ?, 'News', 'Published', ?, ?)",
        title, body, now, now)
      .run();
  // Taken before the history insert, which would replace it with its own row id.
  const auto id = db.last_insert_id();
  record_article_change(db, id, now, actor, "published");
  return id;
}

// Adds one notice for each account that has a password hash and returns how many were added.
int notify_active_accounts(Database& db, std::int64_t now, const std::string& text) {
  db.query(
        "INSERT INTO notices (account_id, text, created_at) "
        "SELECT id, ?, ? FROM accounts WHERE password_hash IS NOT NULL",
        text, now)
      .run();
  return db.changes();
}

void publish_due(Services& services) {
  auto& db = services.db;
  const auto now = services.clock.now_ms();
  Transaction transaction(db);
  {
    auto due = db.query(
        "SELECT id, json_extract(data, '$.newsTitle'), json_extract(data, '$.newsBody'), "
        "json_extract(data, '$.notification') FROM release_drafts WHERE queue_state = 'queued' AND due_at <= ?",
        now);
    while (due.next()) {
      publish_article(db, now, clock_actor, due.text(1), due.text(2));
      notify_active_accounts(db, now, due.text(3));
      // Leaving the 'queued' state is what keeps the next call from publishing this draft again.
      db.query(
            "UPDATE release_drafts SET queue_state = 'published', revision = revision + 1, updated_at = ? "
            "WHERE id = ?",
            now, due.integer(0))
          .run();
    }
  }
  {
    auto due = db.query("SELECT id FROM news_articles WHERE status = 'Scheduled' AND scheduled_at <= ?", now);
    while (due.next()) {
      // The article carries its planned time: scheduled for 1000 and handled at 1500, it gets
      // published_at 1000 and updated_at 1500.
      db.query(
            "UPDATE news_articles SET status = 'Published', published_at = scheduled_at, revision = revision + 1, "
            "updated_at = ? WHERE id = ?",
            now, due.integer(0))
          .run();
      record_article_change(db, due.integer(0), now, clock_actor, "published");
    }
  }
  // One commit covers both passes, so an article from a draft, its notices and the draft's new
  // state take effect together.
  transaction.commit();
}

}  // namespace tessaron
