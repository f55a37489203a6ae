// /staff/releases and /news: revisions, the local tests, the nightly
// simulation, and publications that fall due on the clock.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// The test actions demand their word in "confirm"; any other text is refused with 400, as the
// WRONG case shows. Publishing and the nightly steps have separate words.
constexpr const char* publication_word = "LOCAL_NEWS_TEST";
constexpr const char* nightly_word = "NIGHTLY_SIMULATION";
constexpr std::int64_t day_ms = 24 * 3'600'000LL;
// A PNG signature and a few bytes, as base64.
constexpr const char* png_data_url = "data:image/png;base64,iVBORw0KGgoAAAABSUhEUg==";

// Starts from data the server accepts and overwrites the members in changes, so each test states
// only what it varies. The default scheduledAt is null, which "scheduled" mode does not accept.
json release(const std::string& mode, json changes = json::object()) {
  json data = {{"version", "1.4.0"}, {"title", "Autumn update"}, {"clientNotes", ""}, {"serverNotes", ""},
               {"newsTitle", "Autumn is here"}, {"newsBody", "New biomes."}, {"notification", "Update is live"},
               {"mode", mode}, {"scheduledAt", nullptr}};
  data.update(changes);
  return data;
}

class Publishing : public ::testing::Test {
 protected:
  TestServer server;
  std::string admin = server.login("admin");

  HttpResult releases(const json& body) { return server.post("/staff/releases", body, admin); }
  // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
  // returns one. Without an id in the body each call makes a new draft.
  json saved(const json& data) {
    auto answer = releases({{"action", "save"}, {"data", data}});
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.body_json()["draft"];
  }
  // Sends the id and revision held in the given draft. After a step that changes it, pass the
  // draft from the newest answer, or the server may refuse the old revision.
  HttpResult act(const std::string& action, const json& draft, json extra = json::object()) {
    json body = {{"action", action}, {"id", draft["id"]}, {"revision", draft["revision"]}};
    body.update(extra);
    return releases(body);
  }
  // An empty token stands for admin, as a default argument cannot refer to a non-static member.
  json articles(const std::string& token = "") {
    return server.get("/news", token.empty() ? admin : token).body_json()["articles"];
  }
  // Counts exact titles among published articles, so drafts and scheduled ones are left out, and a
  // "[TEST] " prefix makes a different title.
  std::size_t articles_titled(const std::string& title) {
    std::size_t found = 0;
    for (const auto& article : articles()) found += article["title"] == title && article["status"] == "Published";
    return found;
  }
  // Reads the server's database directly, for totals that the tests do not get over HTTP.
  std::int64_t count(const std::string& sql) {
    std::int64_t value = 0;
    auto row = server.services().db.query(sql);
    if (row.next()) value = row.integer(0);
    return value;
  }
  void advance(std::int64_t ms) { server.call(verb::post, "/__test/clock", json{{"advanceMs", ms}}); }
  std::int64_t now() { return server.call(verb::get, "/__test/clock").body_json()["nowMs"]; }
};

// A save must name the revision it was based on. The second save turns 1 into 2, so a third that
// still says 1 gets 409 and title "B" survives.
TEST_F(Publishing, EveryDraftChangeRaisesTheRevisionAndAStaleOneIsRefused) {
  const auto first = saved(release("manual"));
  EXPECT_EQ(first["revision"], 1);
  auto update = releases({{"action", "save"}, {"id", first["id"]}, {"revision", 1}, {"data", release("manual", {{"title", "B"}})}});
  ASSERT_EQ(update.status, 200u) << update.body;
  EXPECT_EQ(update.body_json()["draft"]["revision"], 2);
  EXPECT_EQ(update.body_json()["draft"]["data"]["title"], "B");

  const auto stale = releases({{"action", "save"}, {"id", first["id"]}, {"revision", 1}, {"data", release("manual")}});
  EXPECT_EQ(stale.status, 409u);
  EXPECT_FALSE(stale.error().empty());
  EXPECT_EQ(server.get("/staff/releases", admin).body_json()["drafts"][0]["data"]["title"], "B");
}

TEST_F(Publishing, SaveChecksTheLimitsAndKeepsTheInstantOnlyForScheduled) {
  struct Case {
    json changes;
    unsigned status;
  };
  // The values sit on the edges of the limits: 26 characters pass for a version and 27 do not, 160
  // pass for a news title, and 301 are too many for a notification.
  for (const auto& c : {Case{{{"version", std::string(26, 'v')}}, 200}, Case{{{"version", std::string(27, 'v')}}, 400},
                        Case{{{"title", ""}}, 400}, Case{{{"notification", std::string(301, 'n')}}, 400},
                        Case{{{"newsTitle", std::string(160, 't')}}, 200}, Case{{{"mode", "weekly"}}, 400}}) {
    EXPECT_EQ(releases({{"action", "save"}, {"data", release("manual", c.changes)}}).status, c.status) << c.changes;
  }
  EXPECT_EQ(saved(release("scheduled", {{"scheduledAt", "2025-03-01T18:30:00.000Z"}}))["data"]["scheduledAt"],
            "2025-03-01T18:30:00.000Z");
  // The mode decides what is stored: the same instant that is kept for "scheduled" is turned into
  // null for "manual", and "scheduled" without an instant is refused.
  EXPECT_TRUE(saved(release("manual", {{"scheduledAt", "2025-03-01T18:30:00.000Z"}}))["data"]["scheduledAt"].is_null());
  EXPECT_EQ(releases({{"action", "save"}, {"data", release("scheduled")}}).status, 400u);
}

TEST_F(Publishing, TestPublicationWritesOneTestArticleAndOneNoticePerActiveAccount) {
  const auto draft = saved(release("manual"));
  EXPECT_EQ(act("test-publish", draft, {{"confirm", "WRONG"}}).status, 400u);
  const auto notices_before = count("SELECT COUNT(*) FROM notices");

  const auto answer = act("test-publish", draft, {{"confirm", publication_word}});
  ASSERT_EQ(answer.status, 200u) << answer.body;
  EXPECT_EQ(answer.body_json()["alreadyPublished"], false);
  EXPECT_EQ(answer.body_json()["draft"]["testPublished"], true);
  EXPECT_EQ(articles_titled("[TEST] Autumn is here"), 1u);
  // An account counts as active when it has a password hash; those without one get no notice.
  const auto active = count("SELECT COUNT(*) FROM accounts WHERE password_hash IS NOT NULL");
  EXPECT_EQ(count("SELECT COUNT(*) FROM notices") - notices_before, active);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notices WHERE text = '[TEST] Update is live'"), active);
  const auto bell = server.get("/communication?notices=1", server.login("support")).body_json()["notices"];
  EXPECT_EQ(bell[0]["text"], "[TEST] Update is live");

  // Publishing again is not an error: the answer says alreadyPublished, and neither a second
  // article nor further notices are written.
  const auto again = act("test-publish", answer.body_json()["draft"], {{"confirm", publication_word}});
  EXPECT_EQ(again.body_json()["alreadyPublished"], true);
  EXPECT_EQ(articles_titled("[TEST] Autumn is here"), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notices") - notices_before, active);
}

// Notes on client or server changes block the test publication, the immediate release and the
// queue alike, each with 409. Saving such a draft still works.
TEST_F(Publishing, NothingWithClientOrServerChangesIsPublished) {
  for (const char* notes : {"clientNotes", "serverNotes"}) {
    const auto manual = saved(release("manual", {{notes, "new mod"}}));
    const auto test = act("test-publish", manual, {{"confirm", publication_word}});
    EXPECT_EQ(test.status, 409u);
    EXPECT_EQ(test.error(), "Client and server changes require the game deployment integration.");
    EXPECT_EQ(act("release-now", manual).status, 409u);
    // Queueing is tried on a separate nightly-restart draft, so that the notes are the reason for
    // the refusal and not the manual mode.
    EXPECT_EQ(act("release-queue", saved(release("nightly-restart", {{notes, "x"}}))).status, 409u);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM news_articles"), 0);
}

TEST_F(Publishing, NightlyOutcomesAnswerTheirTraceAndOnlySuccessPublishes) {
  // Failure has to run first. Both rounds use the same news title on one server, so an article
  // left by a success would break the zero expected for a failure.
  for (const char* outcome : {"failure", "success"}) {
    const auto draft = saved(release("nightly-restart"));
    // Simulating before queueing is refused, even with the right word: the draft must be in the
    // "queued" state first.
    EXPECT_EQ(act("nightly-simulate", draft, {{"confirm", nightly_word}, {"outcome", outcome}}).status, 409u);
    const auto queued = act("nightly-queue", draft, {{"confirm", nightly_word}});
    ASSERT_EQ(queued.status, 200u) << queued.body;
    EXPECT_EQ(queued.body_json()["draft"]["nightlyState"], "queued");
    const auto notices_before = count("SELECT COUNT(*) FROM notices");

    // Works from the draft that queueing returned, whose revision and state are the current ones.
    const auto done =
        act("nightly-simulate", queued.body_json()["draft"], {{"confirm", nightly_word}, {"outcome", outcome}});
    ASSERT_EQ(done.status, 200u) << done.body;
    const bool success = std::string(outcome) == "success";
    EXPECT_EQ(done.body_json()["draft"]["nightlyState"], success ? "succeeded" : "failed");
    EXPECT_GE(done.body_json()["trace"].size(), 3u);
    EXPECT_EQ(articles_titled("[TEST] Autumn is here"), success ? 1u : 0u) << outcome;
    // Compares two truths: the number of notices must grow on success and must not grow on
    // failure.
    EXPECT_EQ(count("SELECT COUNT(*) FROM notices") > notices_before, success) << outcome;
  }
}

TEST_F(Publishing, QueuedReleasesGoOutWhenTheClockPassesTheirTimeAndNotBefore) {
  const auto scheduled_at = now() + 2 * 3'600'000;
  char text[32];
  // Dividing by 60'000 drops the seconds and multiplying by 60 gives seconds again: 7'259'000 ms
  // becomes 120 minutes, then 7200 s. Rounding down puts the due time at or just before two hours
  // from now, so two advances of an hour are sure to reach it, while one leaves it at least 59
  // minutes off.
  const std::time_t seconds = scheduled_at / 60'000 * 60;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:00.000Z", &tm);
  const auto scheduled = saved(release("scheduled", {{"scheduledAt", text}, {"newsTitle", "At the hour"}}));
  const auto nightly = saved(release("nightly-restart", {{"newsTitle", "At the restart"}}));
  for (const auto& draft : {scheduled, nightly}) {
    const auto queued = act("release-queue", draft);
    ASSERT_EQ(queued.status, 200u) << queued.body;
    EXPECT_EQ(queued.body_json()["draft"]["queueState"], "queued");
  }
  advance(3'600'000);
  EXPECT_EQ(articles_titled("At the hour"), 0u);
  advance(3'600'000);
  EXPECT_EQ(articles_titled("At the hour"), 1u);
  // Together with the two hours already passed this makes exactly 24, and a nightly restart falls
  // within any such span, whatever the hour the test starts at.
  advance(day_ms - 2 * 3'600'000);
  admin = server.login("admin");  // the session has lapsed meanwhile
  EXPECT_EQ(articles_titled("At the restart"), 1u);
  for (const auto& entry : server.get("/staff/releases", admin).body_json()["drafts"]) {
    EXPECT_EQ(entry["queueState"], "published");
  }
}

// Unlike a test publication, a release goes out under its plain title and cannot be repeated: the
// second try gets 409 even with the current draft.
TEST_F(Publishing, ReleaseNowPublishesAtOnceAndOnlyInManualMode) {
  EXPECT_EQ(act("release-now", saved(release("nightly-restart"))).status, 409u);
  const auto answer = act("release-now", saved(release("manual")));
  ASSERT_EQ(answer.status, 200u) << answer.body;
  EXPECT_EQ(answer.body_json()["draft"]["queueState"], "published");
  EXPECT_EQ(articles_titled("Autumn is here"), 1u);
  EXPECT_EQ(act("release-now", answer.body_json()["draft"]).status, 409u);
}

TEST_F(Publishing, ReleasesNeedTheirPermission) {
  EXPECT_EQ(server.get("/staff/releases", server.login("moderator")).status, 403u);
  const auto answer = server.get("/staff/releases", admin).body_json();
  EXPECT_EQ(answer["testPublicationEnabled"], true);
  EXPECT_EQ(answer["nightlyTestEnabled"], true);
  EXPECT_EQ(answer["queueEnabled"], true);
}

// Builds on Publishing for its server, clock and article helpers, and adds those for editing
// single articles.
class News : public Publishing {
 protected:
  // An empty id asks for a new article. To change an existing one, pass its id together with its
  // current revision.
  json article(json changes = json::object()) {
    json body = {{"action", "save"}, {"id", ""}, {"title", "Patch notes"}, {"body", "Fixed.\nMore."},
                 {"kind", "Changelog"}, {"status", "Draft"}, {"date", nullptr}, {"featured", false}};
    body.update(changes);
    return body;
  }
  HttpResult save(const json& body, const std::string& token = "") {
    return server.post("/news", body, token.empty() ? admin : token);
  }
  // Gives null when the article is not in the list.
  json stored(const std::string& id) {
    for (const auto& entry : articles()) {
      if (entry["id"] == id) return entry;
    }
    return nullptr;
  }
};

TEST_F(News, OnlyEditorsSaveAndArchiveAndEveryoneReads) {
  const auto support = server.login("support");
  EXPECT_EQ(save(article(), support).status, 403u);
  EXPECT_EQ(server.get("/news", support).body_json()["manage"], false);
  EXPECT_EQ(server.get("/news", admin).body_json()["manage"], true);
  ASSERT_EQ(save(article()).status, 200u);
  // The saved article is still a draft, and support gets it in the list all the same.
  EXPECT_EQ(articles(support).size(), 1u);
}

TEST_F(News, EveryChangeLeavesHistoryAndAStaleRevisionIsRefused) {
  // The revisions run 1 for the first save, 2 for publishing and 3 for archiving. Both stale
  // requests name 1 while 2 is current, so they leave neither a change nor a history entry.
  const auto id = save(article()).body_json()["id"].get<std::string>();
  auto updated = save(article({{"id", id}, {"revision", 1}, {"status", "Published"}}));
  ASSERT_EQ(updated.status, 200u) << updated.body;
  EXPECT_EQ(save(article({{"id", id}, {"revision", 1}, {"title", "Lost"}})).status, 409u);
  EXPECT_EQ(server.post("/news", {{"action", "archive"}, {"id", id}, {"revision", 1}}, admin).status, 409u);
  ASSERT_EQ(server.post("/news", {{"action", "archive"}, {"id", id}, {"revision", 2}}, admin).status, 200u);

  const auto entry = stored(id);
  EXPECT_EQ(entry["title"], "Patch notes");
  EXPECT_EQ(entry["status"], "Archived");
  // Archiving keeps the time of publication that was set in revision 2.
  EXPECT_NE(entry["publishedAt"], "");
  const auto history = server.get("/news/" + id + "/history", admin).body_json()["history"];
  // One entry for each accepted change, newest first, each with the revision and status that
  // resulted from it.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0]["action"], "archived");
  EXPECT_EQ(history[0]["actor"], "admin");
  EXPECT_EQ(history[0]["metadata"], json({{"revision", 3}, {"status", "Archived"}}));
  EXPECT_EQ(history[2]["metadata"], json({{"revision", 1}, {"status", "Draft"}}));
}

TEST_F(News, PicturesAreCheckedByTheirBytesAndServedBack) {
  struct Case {
    std::string image;
    unsigned status;
  };
  const std::string gif = "data:image/png;base64,R0lGODlhAQABAAAAACw=";  // GIF bytes sent as PNG
  // Starts with a proper PNG signature, so it is the size that gets it refused: 560'000 base64
  // characters stand for 420'000 bytes.
  const std::string big = "data:image/png;base64,iVBORw0KGgoA" + std::string(560'000, 'A');
  for (const auto& c : {Case{png_data_url, 200}, Case{gif, 400}, Case{big, 400}, Case{"not a data url", 400}}) {
    EXPECT_EQ(save(article({{"image", c.image}})).status, c.status) << c.image.substr(0, 40);
  }
  // Just one of the four saves was accepted, so the first article listed is the one with the
  // picture.
  const auto id = articles()[0]["id"].get<std::string>();
  EXPECT_EQ(stored(id)["hasImage"], true);
  EXPECT_EQ(server.get("/news/" + id + "/image", admin).body_json()["image"], png_data_url);

  ASSERT_EQ(save(article({{"id", id}, {"revision", 1}})).status, 200u);  // no image member: kept
  EXPECT_EQ(stored(id)["hasImage"], true);
  // An explicit null removes the picture, unlike a missing member, and its address then answers
  // 404.
  ASSERT_EQ(save(article({{"id", id}, {"revision", 2}, {"image", nullptr}})).status, 200u);
  EXPECT_EQ(stored(id)["hasImage"], false);
  EXPECT_EQ(server.get("/news/" + id + "/image", admin).status, 404u);
}

TEST_F(News, ScheduledArticlesArePublishedWhenTheClockPassesTheirTime) {
  char text[32];
  // Whole seconds only, since the text ends in ".000Z". Cutting the milliseconds moves the due
  // time slightly earlier, so an advance of one hour is sure to reach it.
  const std::time_t seconds = (now() + 3'600'000) / 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  EXPECT_EQ(save(article({{"status", "Scheduled"}})).status, 400u);
  const auto id = save(article({{"status", "Scheduled"}, {"date", text}})).body_json()["id"].get<std::string>();
  EXPECT_EQ(stored(id)["date"], text);
  // Stops at 59 minutes, short of the due time even after the rounding; the next advance completes
  // the hour.
  advance(3'600'000 - 60'000);
  EXPECT_EQ(stored(id)["status"], "Scheduled");
  advance(60'000);
  EXPECT_EQ(stored(id)["status"], "Published");
  // The publication time is the one that was planned, not the moment at which the server noticed
  // that it had passed.
  EXPECT_EQ(stored(id)["publishedAt"], text);
  EXPECT_EQ(server.get("/news/" + id + "/history", admin).body_json()["history"][0]["action"], "published");
}

}  // namespace
}  // namespace tessaron::testing
