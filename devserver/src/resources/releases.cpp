// Release drafts: GET /staff/releases, and POST /staff/releases with the
// actions save, test-publish, nightly-queue, nightly-simulate, release-now and
// release-queue. Every change raises the draft's revision; a change that
// names another revision than the stored one is refused, so none is lost.
#include <array>
#include <optional>

#include "body.hpp"
#include "publishing.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::int64_t day_ms = 24 * 3'600'000LL;
constexpr std::array<std::string_view, 3> modes = {"nightly-restart", "scheduled", "manual"};
constexpr std::array<std::string_view, 2> outcomes = {"success", "failure"};
// These seven characters are put before test titles and notifications, so the test actions take
// them off the limits: 160 leaves 153 and 300 leaves 293.
constexpr std::string_view test_prefix = "[TEST] ";

// A stored draft with the three marks that record its way through a test or a publication. The
// marks live beside the data, so saving new data does not touch them.
struct Draft {
  std::int64_t id = 0;
  std::int64_t revision = 0;
  json data;
  bool test_published = false;
  std::optional<std::string> nightly_state;
  std::optional<std::string> queue_state;

  // A mark counts by being present, whatever its value. A draft whose nightly test ended as
  // "failed" is therefore as locked as a published one.
  bool read_only() const { return test_published || nightly_state || queue_state; }
  // An absent, null or non-text member reads as an empty string, so the checks built on this need
  // no separate test for it.
  std::string field(const char* name) const {
    const auto found = data.find(name);
    return found != data.end() && found->is_string() ? found->get<std::string>() : std::string();
  }
  bool blank(const char* name) const { return trimmed(field(name)).empty(); }
};

json draft_json(const Draft& draft) {
  return {{"id", std::to_string(draft.id)},
          {"revision", draft.revision},
          {"data", draft.data},
          {"testPublished", draft.test_published},
          {"nightlyState", draft.nightly_state ? json(*draft.nightly_state) : json(nullptr)},
          {"queueState", draft.queue_state ? json(*draft.queue_state) : json(nullptr)}};
}

// read_draft takes these columns by position, so the two must be changed together.
constexpr const char* draft_columns = "id, revision, data, test_published, nightly_state, queue_state";

Draft read_draft(Statement& row) {
  return {row.integer(0), row.integer(1), json::parse(row.text(2)), row.integer(3) != 0, row.optional_text(4),
          row.optional_text(5)};
}

// The draft the body names, at the revision it names.
Draft named_draft(RequestContext& ctx) {
  // Checks the revision on reading, so that a stale request is refused before any work is done;
  // store checks it once more when writing.
  const BodyReader body(ctx.body());
  const auto id = body.id("id", "Name the draft in id.");
  const auto revision = body.whole_number("revision", 0, INT64_MAX);
  auto row = ctx.services.db.query(std::string("SELECT ") + draft_columns + " FROM release_drafts WHERE id = ?", id);
  if (!row.next()) not_found("There is no release draft with this id.");
  Draft draft = read_draft(row);
  // If two people load revision 4 and one saves, the stored draft is at 5. The other still names 4
  // and is told to reload.
  if (draft.revision != revision) {
    conflict("This draft was changed meanwhile. Reload the list and try again.");
  }
  return draft;
}

// Stores the draft's marks and data under the next revision.
json store(RequestContext& ctx, Draft& draft, std::optional<std::int64_t> due_at = std::nullopt) {
  auto& db = ctx.services.db;
  // The WHERE repeats the revision, so the row is written only if nobody has changed it since it
  // was read. COALESCE keeps the stored due time when the caller passes none.
  db.query(
        "UPDATE release_drafts SET revision = revision + 1, data = ?, test_published = ?, nightly_state = ?, "
        "queue_state = ?, due_at = COALESCE(?, due_at), updated_at = ? WHERE id = ? AND revision = ?",
        draft.data.dump(), draft.test_published ? 1 : 0, draft.nightly_state, draft.queue_state, due_at,
        ctx.services.clock.now_ms(), draft.id, draft.revision)
      .run();
  // No row changed means that the revision has moved on. Handlers with a transaction call store
  // before they commit, so they do not reach the commit in this case.
  if (db.changes() != 1) conflict("This draft was changed meanwhile. Reload the list and try again.");
  // Follows the increment made in SQL, so that the answer carries the revision the client must
  // name in its next change.
  draft.revision += 1;
  return draft_json(draft);
}

// The word must match exactly, including case and spaces; a value that is not text is refused like
// a missing one.
void require_confirmation(RequestContext& ctx, const std::string& word) {
  const auto confirm = ctx.body().find("confirm");
  if (confirm == ctx.body().end() || !confirm->is_string() || *confirm != word) {
    bad_request("Confirm the local test with its acknowledgement word.");
  }
}

// Notes that hold only spaces count as no changes and pass.
void require_no_game_changes(const Draft& draft) {
  if (!draft.blank("clientNotes") || !draft.blank("serverNotes")) {
    conflict("Client and server changes require the game deployment integration.");
  }
}

// Title, article and notification may be blank while a draft is being saved, but not when it is to
// be published. The limits are parameters because the test actions need room for their prefix.
void require_announcement(const Draft& draft, std::size_t title_limit, std::size_t body_limit,
                          std::size_t notification_limit) {
  if (draft.blank("newsTitle") || draft.blank("newsBody") || draft.blank("notification") ||
      character_count(draft.field("newsTitle")) > title_limit ||
      character_count(draft.field("newsBody")) > body_limit ||
      character_count(draft.field("notification")) > notification_limit) {
    bad_request("Enter the News title, article and notification within their limits.");
  }
}

// The release data of a save, each field checked against its limit.
json release_data(const json& sent) {
  // Builds a new object from the known fields instead of storing what was sent, so other members
  // are dropped. The version, title and mode are required; the remaining texts default to empty.
  const BodyReader data(sent);
  const auto optional = [&](std::string_view name, std::size_t limit) {
    return data.optional_text({.name = name, .max_characters = limit}).value_or("");
  };
  json stored = {{"version", data.text({.name = "version", .max_characters = 26, .missing = "Enter the release version."})},
                 {"title", data.text({.name = "title", .max_characters = 160, .missing = "Enter the release title."})},
                 {"clientNotes", optional("clientNotes", 20'000)},
                 {"serverNotes", optional("serverNotes", 20'000)},
                 {"newsTitle", optional("newsTitle", 160)},
                 {"newsBody", optional("newsBody", 20'000)},
                 {"notification", optional("notification", 300)},
                 {"mode", data.one_of("mode", modes)},
                 {"scheduledAt", nullptr}};
  // A time sent with another mode is ignored and stays null, which test_publish relies on when it
  // checks a manual draft.
  if (stored["mode"] == "scheduled") {
    const auto text = data.optional_text({.name = "scheduledAt", .max_characters = 40});
    // A missing time and one that cannot be parsed both end as an empty instant and get the same
    // refusal.
    const auto instant = text ? parse_iso_time(*text) : std::nullopt;
    if (!instant) bad_request("Enter the planned date and time as a UTC instant.");
    // Stored in the form iso_time writes, not as sent. release_queue parses it again to get the
    // due time.
    stored["scheduledAt"] = iso_time(*instant);
  }
  return stored;
}

ApiResponse list(RequestContext& ctx) {
  // Runs before the query, so that drafts it publishes appear with their new state in this very
  // answer.
  publish_due(ctx.services);
  json drafts = json::array();
  auto rows = ctx.services.db.query(std::string("SELECT ") + draft_columns +
                                    " FROM release_drafts ORDER BY updated_at DESC, id DESC LIMIT 200");
  while (rows.next()) drafts.push_back(draft_json(read_draft(rows)));
  // The three flags share one value because the actions behind them all begin with
  // require_news_permission.
  const bool news = ctx.caller().can(permission::news_manage);
  return ApiResponse::of({{"drafts", drafts},
                          {"queueEnabled", news},
                          {"testPublicationEnabled", news},
                          {"nightlyTestEnabled", news}});
}

// Without an id it creates a draft, with one it replaces the data of that draft. The data is
// checked first in both cases.
ApiResponse save(RequestContext& ctx) {
  const auto sent = ctx.body().find("data");
  if (sent == ctx.body().end() || !sent->is_object()) bad_request("Send the release data in data.");
  json data = release_data(*sent);
  // The test is for the member's presence, so an id of null does not create a draft but goes on to
  // named_draft.
  if (!ctx.body().contains("id")) {
    ctx.services.db
        .query("INSERT INTO release_drafts (data, updated_at) VALUES (?, ?)", data.dump(), ctx.services.clock.now_ms())
        .run();
    // The INSERT names no revision, so the 1 given here must agree with the default of that
    // column; otherwise the client's next change would be refused.
    return ApiResponse::of({{"draft", draft_json({ctx.services.db.last_insert_id(), 1, data})}});
  }
  Draft draft = named_draft(ctx);
  // A draft in a test or in publication stays as it was checked; editing continues in a new draft.
  if (draft.read_only()) conflict("This draft can no longer be changed. Create a new draft.");
  draft.data = std::move(data);
  return ApiResponse::of({{"draft", store(ctx, draft)}});
}

// Needed on top of the permission the routes ask for: managing releases allows drafting, while
// anything that publishes or tests needs this too.
void require_news_permission(RequestContext& ctx) {
  if (!ctx.caller().can(permission::news_manage)) forbidden("Publishing needs the news permission.");
}

// Publishes a manual draft under the test prefix. The mark it leaves also bars the draft from a
// real release, since publishable_draft refuses drafts with any mark.
ApiResponse test_publish(RequestContext& ctx) {
  require_news_permission(ctx);
  require_confirmation(ctx, ctx.services.options.release_tests.publication_word);
  Draft draft = named_draft(ctx);
  // Must come before the read_only test, which includes this mark. A repeated request at the
  // current revision thus succeeds without a second article.
  if (draft.test_published) return ApiResponse::of({{"draft", draft_json(draft)}, {"alreadyPublished", true}});
  if (draft.read_only()) conflict("This draft is already in a test or in publication.");
  if (draft.field("mode") != "manual" || !draft.data["scheduledAt"].is_null()) conflict("Select Manual release and save.");
  require_no_game_changes(draft);
  require_announcement(draft, 160 - test_prefix.size(), 20'000, 300 - test_prefix.size());

  auto& s = ctx.services;
  const auto now = s.clock.now_ms();
  // The article, the notices and the mark belong together: without the mark a second request would
  // publish again.
  Transaction transaction(s.db);
  publish_article(s.db, now, ctx.caller().username, std::string(test_prefix) + draft.field("newsTitle"),
                  draft.field("newsBody"));
  notify_active_accounts(s.db, now, std::string(test_prefix) + draft.field("notification"));
  draft.test_published = true;
  // Stored before the commit, so that a conflict over the revision stops the publication as well.
  json stored = store(ctx, draft);
  transaction.commit();
  return ApiResponse::of({{"draft", stored}, {"alreadyPublished", false}});
}

// The checks both nightly actions share; the draft they act on.
Draft nightly_draft(RequestContext& ctx) {
  require_news_permission(ctx);
  require_confirmation(ctx, ctx.services.options.release_tests.nightly_word);
  Draft draft = named_draft(ctx);
  // The nightly state is left to the two callers, which need opposite things: nightly_queue wants
  // none, nightly_simulate wants "queued".
  if (draft.test_published || draft.queue_state) conflict("This draft is already published or in publication.");
  if (draft.field("mode") != "nightly-restart") conflict("Select At nightly restart and save.");
  require_announcement(draft, 160 - test_prefix.size(), 20'000 - 100, 300 - test_prefix.size());
  return draft;
}

ApiResponse nightly_queue(RequestContext& ctx) {
  Draft draft = nightly_draft(ctx);
  // Any earlier state bars the draft, whether queued, succeeded or failed, so a draft goes through
  // the simulation once.
  if (draft.nightly_state) conflict("This draft has already been through the nightly simulation.");
  draft.nightly_state = "queued";
  return ApiResponse::of({{"draft", store(ctx, draft)},
                          {"trace", {"Draft checked", "Queued for the simulated nightly restart"}}});
}

// Plays the restart with the outcome the request chooses and returns the steps as a trace. Both
// outcomes take the draft out of "queued", so it cannot be simulated twice.
ApiResponse nightly_simulate(RequestContext& ctx) {
  const std::string outcome = BodyReader(ctx.body()).one_of("outcome", outcomes);
  Draft draft = nightly_draft(ctx);
  // An empty state is also unequal to "queued", so a draft that was never queued is refused here
  // too.
  if (draft.nightly_state != "queued") conflict("Queue the nightly test first.");
  // Two plain strings in braces make a JSON array, not a pair of name and value, so further steps
  // can be appended.
  json trace = {"Backup simulated", "Restart simulated"};
  auto& s = ctx.services;
  const auto now = s.clock.now_ms();
  Transaction transaction(s.db);
  if (outcome == "success") {
    trace.push_back("Restart verified");
    publish_article(s.db, now, ctx.caller().username, std::string(test_prefix) + draft.field("newsTitle"),
                    draft.field("newsBody"));
    trace.push_back("[TEST] News published");
    // The number of accounts told is kept for the next line of the trace.
    const int told = notify_active_accounts(s.db, now, std::string(test_prefix) + draft.field("notification"));
    trace.push_back("Notices sent to " + std::to_string(told) + " accounts");
    draft.nightly_state = "succeeded";
  } else {
    trace.push_back("Restart failed");
    trace.push_back("Publication cancelled");
    // A failure publishes nothing, but the state is still stored below, so the draft stays locked
    // and a new attempt needs a new draft.
    draft.nightly_state = "failed";
  }
  json stored = store(ctx, draft);
  transaction.commit();
  return ApiResponse::of({{"draft", stored}, {"trace", trace}});
}

// The checks both publication actions share; the draft they act on.
Draft publishable_draft(RequestContext& ctx) {
  require_news_permission(ctx);
  Draft draft = named_draft(ctx);
  // Any mark is enough for a refusal, so a draft used for a test cannot be released afterwards.
  if (draft.read_only()) conflict("This draft is already in a test or in publication.");
  require_no_game_changes(draft);
  // The full limits apply here, as a real release carries no prefix.
  require_announcement(draft, 160, 20'000, 300);
  return draft;
}

// Publishes at once what release_queue would leave for later, with the article, notices and state
// in one transaction.
ApiResponse release_now(RequestContext& ctx) {
  Draft draft = publishable_draft(ctx);
  if (draft.field("mode") != "manual") conflict("Only a Manual release is published now; queue the others.");
  auto& s = ctx.services;
  const auto now = s.clock.now_ms();
  Transaction transaction(s.db);
  publish_article(s.db, now, ctx.caller().username, draft.field("newsTitle"), draft.field("newsBody"));
  notify_active_accounts(s.db, now, draft.field("notification"));
  draft.queue_state = "published";
  json stored = store(ctx, draft);
  transaction.commit();
  return ApiResponse::of({{"draft", stored}});
}

// The next simulated nightly restart after `now`.
std::int64_t next_nightly_restart(std::int64_t now, int minute_of_day) {
  // The remainder takes the time back to midnight UTC. With a restart at minute 240, a call at
  // 03:00 gives 04:00 today; a call at exactly 04:00 gives tomorrow, because the result must lie
  // after now.
  const std::int64_t today = now - now % day_ms + minute_of_day * 60'000LL;
  return today > now ? today : today + day_ms;
}

// Publishes nothing itself. It stores the state "queued" with a due time: the planned instant for
// a scheduled draft, the next restart for a nightly one.
ApiResponse release_queue(RequestContext& ctx) {
  Draft draft = publishable_draft(ctx);
  const std::string mode = draft.field("mode");
  if (mode == "manual") conflict("A Manual release is published now, not queued.");
  const auto due_at = mode == "scheduled"
                          ? parse_iso_time(draft.field("scheduledAt")).value_or(0)
                          : next_nightly_restart(ctx.services.clock.now_ms(),
                                                 ctx.services.options.release_tests.nightly_restart_minute);
  draft.queue_state = "queued";
  // The one call that passes a due time to store; the other changes leave that column as it is.
  return ApiResponse::of({{"draft", store(ctx, draft, due_at)}});
}

}  // namespace

void register_releases(Router& router) {
  const auto require = Require::staff(permission::releases_manage);
  router.add({http::verb::get, "/staff/releases", require, list});
  // The names are what the request sends as its action. A new action needs only a line here, and
  // its handler must make its own checks beyond the shared route permission.
  const std::pair<const char*, Handler> actions[] = {
      {"save", save},
      {"test-publish", test_publish},
      {"nightly-queue", nightly_queue},
      {"nightly-simulate", nightly_simulate},
      {"release-now", release_now},
      {"release-queue", release_queue},
  };
  for (const auto& [action, handler] : actions) {
    Route route{http::verb::post, "/staff/releases", require, handler};
    route.action = action;
    router.add(std::move(route));
  }
}

}  // namespace tessaron
