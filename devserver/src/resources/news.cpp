// News articles: GET /news (everyone on the staff), POST /news with the
// actions save and archive (editors: news.manage), GET /news/:id/image and
// GET /news/:id/history. Every change raises the revision and leaves a
// history entry; a save or archive naming a stale revision is refused.
#include <array>
#include <optional>

#include "body.hpp"
#include "crypto.hpp"
#include "publishing.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::array<std::string_view, 3> kinds = {"News", "Changelog", "Announcement"};
constexpr std::array<std::string_view, 4> states = {"Draft", "Published", "Scheduled", "Archived"};
// Measured on the decoded picture, 409600 bytes. The stored data URL is about a third longer: up
// to 546136 base64 characters and its prefix.
constexpr std::size_t image_limit_bytes = 400 * 1024;
constexpr std::string_view image_refusal = "The picture must be a PNG, JPEG or WebP of at most 400 KiB.";

json time_or_empty(Statement& row, int column) { return row.is_null(column) ? json("") : json(iso_time(row.integer(column))); }

ApiResponse list(RequestContext& ctx) {
  // Runs before the query, so articles it publishes already appear as such in this answer.
  publish_due(ctx.services);
  json articles = json::array();
  // The query asks only whether a picture exists, which keeps up to 200 pictures out of the list;
  // the image route sends one at a time. An article sorts by its publication time, else its
  // scheduled time, else its last change, so a fresh draft stands among recent news. The id
  // settles ties.
  auto rows = ctx.services.db.query(
      "SELECT id, title, body, kind, status, scheduled_at, published_at, featured, image IS NOT NULL, updated_at, "
      "revision FROM news_articles ORDER BY COALESCE(published_at, scheduled_at, updated_at) DESC, id DESC LIMIT 200");
  while (rows.next()) {
    articles.push_back({{"id", std::to_string(rows.integer(0))},
                        {"title", rows.text(1)},
                        {"body", rows.text(2)},
                        {"kind", rows.text(3)},
                        {"status", rows.text(4)},
                        {"date", time_or_empty(rows, 5)},
                        {"publishedAt", time_or_empty(rows, 6)},
                        {"featured", rows.integer(7) != 0},
                        {"hasImage", rows.integer(8) != 0},
                        {"updatedAt", iso_time(rows.integer(9))},
                        {"revision", rows.integer(10)}});
  }
  return ApiResponse::of({{"articles", articles}, {"manage", ctx.caller().can(permission::news_manage)}});
}

// The picture's type, read from its first bytes; empty when it is none of the three.
std::string_view picture_type(const std::string& bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  // A WebP file has "RIFF", four bytes of length, then "WEBP" at offset 8. The size test must come
  // first, since `compare` throws when the offset lies past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.compare(8, 4, "WEBP") == 0) return "image/webp";
  return {};
}

// A sent data URL as the checked data URL to store.
std::string checked_picture(const json& sent) {
  if (!sent.is_string()) bad_request(std::string(image_refusal));
  const std::string& url = sent.get_ref<const std::string&>();
  const auto comma = url.find(',');
  // In "data:image/png;base64,..." the comma is at index 21; what precedes it is the declaration,
  // what follows is the data.
  if (!url.starts_with("data:") || comma == std::string::npos || !url.substr(0, comma).ends_with(";base64")) {
    bad_request(std::string(image_refusal));
  }
  const auto bytes = crypto::decode_base64(std::string_view(url).substr(comma + 1));
  if (!bytes || bytes->size() > image_limit_bytes) bad_request(std::string(image_refusal));
  const auto type = picture_type(*bytes);
  // The declared type must be the one found in the bytes. For a PNG the 16 characters after
  // "data:" must be exactly "image/png;base64", so a wrong type, an extra parameter or the
  // spelling "image/jpg" is refused. The stored prefix is therefore one of three known texts.
  if (type.empty() || url.substr(5, comma - 5) != std::string(type) + ";base64") bad_request(std::string(image_refusal));
  return url;
}

// Doubles as the test that an article exists: an unknown id ends the request with not found.
std::int64_t article_revision(Database& db, std::int64_t id) {
  auto row = db.query("SELECT revision FROM news_articles WHERE id = ?", id);
  if (!row.next()) not_found("There is no article with this id.");
  return row.integer(0);
}

// The article the body names, refused unless the body names its stored revision.
std::int64_t current_article(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto id = body.id("id", "Name the article in id.");
  // Two editors load revision 3; the first save makes it 4, and the second, still naming 3, is
  // refused instead of overwriting the first.
  if (article_revision(ctx.services.db, id) != body.whole_number("revision", 0, INT64_MAX)) {
    conflict("This article was changed meanwhile. Reload the list and try again.");
  }
  return id;
}

// Creates or updates an article from one full set of fields. The fields are checked before the
// transaction opens. Apart from the picture, an update replaces what is stored: a body without
// `featured` clears the flag.
ApiResponse save(RequestContext& ctx) {
  auto& s = ctx.services;
  const json& sent = ctx.body();
  const BodyReader body(sent);
  const auto title = body.text({.name = "title", .max_characters = 160, .missing = "Enter a title."});
  const auto text = body.text({.name = "body", .max_characters = 20'000, .missing = "Enter the article text."});
  const auto kind = body.one_of("kind", kinds);
  const auto status = body.one_of("status", states);
  const auto featured = sent.find("featured");
  if (featured != sent.end() && !featured->is_boolean()) bad_request("Send featured as true or false.");
  const bool is_featured = featured != sent.end() && featured->get<bool>();
  // Stays empty for every status but "Scheduled", so saving with another status also erases an
  // earlier scheduled time. A missing date and an unreadable one get the same refusal.
  std::optional<std::int64_t> scheduled_at;
  if (status == "Scheduled") {
    const auto date = body.optional_text({.name = "date", .max_characters = 40});
    scheduled_at = date ? parse_iso_time(*date) : std::nullopt;
    if (!scheduled_at) bad_request("Choose the publication time.");
  }
  // Three cases matter on an update: no `image` member keeps the stored picture, null removes it,
  // and a data URL replaces it. `picture` is empty in the first two, so the statement below also
  // needs to know whether the member was sent.
  const auto image = sent.find("image");
  std::optional<std::string> picture;
  if (image != sent.end() && !image->is_null()) picture = checked_picture(*image);

  const auto id_member = sent.find("id");
  const bool is_new = id_member == sent.end() || id_member->is_null() || *id_member == "";
  const auto now = s.clock.now_ms();
  // Opened before the revision check, so that the check and the update it permits belong to one
  // transaction.
  Transaction transaction(s.db);
  std::int64_t id = 0;
  if (is_new) {
    s.db.query(
          "INSERT INTO news_articles (title, body, kind, status, scheduled_at, featured, image, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          title, text, kind, status, scheduled_at, is_featured ? 1 : 0, picture, now)
        .run();
    // Must be read before the history entry is written, because another insert would change the
    // last id.
    id = s.db.last_insert_id();
  } else {
    id = current_article(ctx);
    s.db.query(
          "UPDATE news_articles SET title = ?, body = ?, kind = ?, status = ?, scheduled_at = ?, featured = ?, "
          "image = CASE WHEN ? THEN ? ELSE image END, revision = revision + 1, updated_at = ? WHERE id = ?",
          title, text, kind, status, scheduled_at, is_featured ? 1 : 0, image != sent.end() ? 1 : 0, picture, now, id)
        .run();
  }
  if (status == "Published") {
    // COALESCE keeps the first publication time, so editing or republishing an article does not
    // move it up the list. It runs separately because a new article has no id until the insert is
    // done.
    s.db.query("UPDATE news_articles SET published_at = COALESCE(published_at, ?) WHERE id = ?", now, id).run();
  }
  // Called once the row has its final values, as the new revision and status are not passed along.
  record_article_change(s.db, id, now, ctx.caller().username, is_new ? "created" : "updated");
  transaction.commit();
  // Returns the revision the caller must name in its next save.
  return ApiResponse::of({{"id", std::to_string(id)}, {"revision", article_revision(s.db, id)}});
}

// Needs only id and revision in the body. The text, the picture and both times stay, so a later
// save with another status can bring the article back. A save may set "Archived" as well, but
// history then says "updated".
ApiResponse archive(RequestContext& ctx) {
  auto& s = ctx.services;
  const auto id = current_article(ctx);
  const auto now = s.clock.now_ms();
  Transaction transaction(s.db);
  s.db.query("UPDATE news_articles SET status = 'Archived', revision = revision + 1, updated_at = ? WHERE id = ?", now,
             id)
      .run();
  record_article_change(s.db, id, now, ctx.caller().username, "archived");
  transaction.commit();
  return ApiResponse::of({{"id", std::to_string(id)}, {"revision", article_revision(s.db, id)}});
}

std::int64_t article_param(RequestContext& ctx) {
  const std::string& id = ctx.param("id");
  // Eighteen digits always fit a signed 64-bit number, whose maximum has nineteen, so `stoll`
  // cannot overflow. A malformed id is answered like an unknown one.
  if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos) {
    not_found("There is no article with this id.");
  }
  return std::stoll(id);
}

ApiResponse picture(RequestContext& ctx) {
  auto row = ctx.services.db.query("SELECT image FROM news_articles WHERE id = ?", article_param(ctx));
  // An unknown article and one without a picture get the same answer.
  if (!row.next() || row.is_null(0)) not_found("This article has no picture.");
  return ApiResponse::of({{"image", row.text(0)}});
}

ApiResponse history(RequestContext& ctx) {
  const auto id = article_param(ctx);
  // Called only for its refusal: without it an unknown article would return an empty history.
  article_revision(ctx.services.db, id);
  json entries = json::array();
  auto rows = ctx.services.db.query(
      "SELECT id, created_at, actor, action, revision, status FROM news_history WHERE article_id = ? "
      "ORDER BY created_at DESC, id DESC LIMIT 200",
      id);
  while (rows.next()) {
    entries.push_back({{"id", std::to_string(rows.integer(0))},
                       {"time", iso_time(rows.integer(1))},
                       {"actor", rows.text(2)},
                       {"action", rows.text(3)},
                       {"metadata", {{"revision", rows.integer(4)}, {"status", rows.text(5)}}}});
  }
  return ApiResponse::of({{"history", entries}});
}

}  // namespace

// Reading the list and the pictures takes any staff member; history and both writes need
// `news_manage`. The two POST routes share a path and differ only by action, which therefore has
// to be set before each is added.
void register_news(Router& router) {
  router.add({http::verb::get, "/news", Require::staff(), list});
  router.add({http::verb::get, "/news/:id/image", Require::staff(), picture});
  router.add({http::verb::get, "/news/:id/history", Require::staff(permission::news_manage), history});
  Route write{http::verb::post, "/news", Require::staff(permission::news_manage), save};
  write.action = "save";
  router.add(std::move(write));
  Route put_away{http::verb::post, "/news", Require::staff(permission::news_manage), archive};
  put_away.action = "archive";
  router.add(std::move(put_away));
}

}  // namespace tessaron
