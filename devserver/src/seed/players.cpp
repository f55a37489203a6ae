// The demo's player accounts: a few hundred, from a fixed random seed, with
// every kind of record the punishment manager distinguishes.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "database.hpp"
#include "seed.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

constexpr std::int64_t minute = seed_minute;
constexpr std::int64_t hour = seed_hour;
constexpr std::int64_t day = seed_day;

// Combined with name_ends these give 25 * 12 = 300 players, so adding an entry to either list
// changes the number of accounts.
const std::vector<std::string> name_starts = {
    "Ash",   "Blaze", "Crafty", "Dusk",  "Ember",  "Frost", "Grim",  "Hollow", "Iron",
    "Jade",  "Kestrel", "Lunar", "Moss", "Nova",   "Onyx",  "Pixel", "Quartz", "Raven",
    "Shadow", "Tide", "Umber",  "Vex",   "Wisp",   "Yonder", "Zephyr"};
const std::vector<std::string> name_ends = {"Miner", "Fox",   "Knight", "Smith", "Walker", "Hunter",
                                            "Builder", "Wolf", "Storm", "Rider", "Sage",   "Byte"};
// Repeated entries weight the pick: half of them are Player. The authors list below uses the same
// trick.
const std::vector<std::string> ranks = {"Player", "Player", "Player", "VIP", "VIP+", "Legend"};
const std::vector<std::string> languages = {"en-GB", "cs-CZ", "sk-SK", "ru-RU", "uk-UA", "ja-JP", "de-DE"};
const std::vector<std::string> connections = {"Online · Survival", "Online · Lobby", "Offline",
                                              "Offline · last seen on Survival"};
const std::vector<std::string> ban_reasons = {"Fly hacking on Survival", "X-ray client", "Griefing spawn",
                                              "Duping items", "Ban evasion"};
const std::vector<std::string> mute_reasons = {"Spam in global chat", "Harassing other players",
                                               "Advertising another server", "Offensive language"};
const std::vector<std::string> warn_reasons = {"Caps in chat", "Begging for items", "Minor griefing"};
const std::vector<std::string> note_reasons = {"Asked about ban appeal; pointed to tickets.",
                                               "Friend of a known cheater; keep an eye on it.",
                                               "Helped new players at spawn."};
const std::vector<std::string> authors = {"moderator", "admin", "moderator"};

struct DurationChoice {
  std::string label;
  std::int64_t ms;
};
// The order matters: expired() picks from the first three and active() from the last two.
const std::vector<DurationChoice> durations = {
    {"10 minutes", 10 * minute}, {"1 hour", hour}, {"24 hours", day}, {"7 days", 7 * day}, {"30 days", 30 * day}};

// Builds the kinds of player record and writes them. The builders only draw random values and
// return a Record; write() alone touches the database, so a record can be adjusted in between, as
// revoked() and legacy() do.
class RecordWriter {
 public:
  RecordWriter(Database& db, SeedRandom& random, std::int64_t now) : db_(db), random_(random), now_(now) {}

  struct Record {
    std::string type;
    std::string reason;
    std::optional<std::string> duration;
    std::string author;
    std::int64_t created_at;
    std::optional<std::int64_t> issued_at;
    std::optional<std::int64_t> expires_at;
    bool permanent = false;
    std::optional<std::int64_t> revoked_at;
  };

  // Gives each record the next number, whatever its type, and fills in who revoked it and why only
  // when revoked_at is set.
  void write(const std::string& account, const Record& r) {
    db_.query(
           "INSERT INTO player_records (account_id, type, punishment_id, reason, duration, author, created_at, "
           "issued_at, expires_at, permanent, revoked_at, revoked_by, revoke_reason) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           account, r.type, next_number_++, r.reason, r.duration, r.author, r.created_at, r.issued_at, r.expires_at,
           r.permanent ? 1 : 0, r.revoked_at, r.revoked_at ? std::optional<std::string>("admin") : std::nullopt,
           r.revoked_at ? std::optional<std::string>("Appeal accepted after review.") : std::nullopt)
        .run();
  }

  // Any type but "BAN" gets a mute reason. The braces in the return matter: their elements are
  // evaluated from left to right, so the reason is always drawn before the author.
  Record punishment(const std::string& type, std::int64_t issued, const DurationChoice& duration) {
    const auto& reasons = type == "BAN" ? ban_reasons : mute_reasons;
    return {type, random_.pick(reasons), duration.label, random_.pick(authors), issued, issued, issued + duration.ms};
  }
  Record active(const std::string& type) {
    const auto& duration = durations[3 + random_.below(2)];  // 7 or 30 days
    // Issued between one hour and just over three days ago, which is less than the shortest
    // duration chosen here, so the punishment is still running at now_.
    return punishment(type, now_ - random_.below(3 * day) - hour, duration);
  }
  Record expired(const std::string& type) {
    const auto& duration = durations[static_cast<std::size_t>(random_.below(3))];
    // At least 40 days old with a duration of 24 hours at most, so it has run out.
    return punishment(type, now_ - 40 * day - random_.below(200 * day), duration);
  }
  Record permanent_ban() {
    // The duration passed here is only a placeholder; its label and end time are replaced below.
    Record r = punishment("BAN", now_ - 10 * day - random_.below(300 * day), durations[0]);
    r.duration = "Permanent";
    r.expires_at = std::nullopt;
    r.permanent = true;
    return r;
  }
  Record revoked(const std::string& type) {
    Record r = active(type);
    r.revoked_at = r.issued_at.value() + 2 * hour;
    return r;
  }
  // Imported from the old system, which kept no issue time.
  Record legacy(const std::string& type) {
    // Starts from an expired record for its reason and duration label. That draws an author and a
    // date too, which are then overwritten, but the draws still advance the generator.
    Record r = expired(type);
    r.issued_at = std::nullopt;
    r.expires_at = std::nullopt;
    r.created_at = now_ - 700 * day - random_.below(300 * day);
    r.author = "legacy-import";
    return r;
  }
  // Warnings and notes have no duration and no end, but they do take a number in write().
  Record warning() {
    const std::int64_t at = now_ - random_.below(120 * day);
    return {"WARN", random_.pick(warn_reasons), std::nullopt, random_.pick(authors), at, at, std::nullopt};
  }
  Record note() {
    const std::int64_t at = now_ - random_.below(120 * day);
    return {"NOTE", random_.pick(note_reasons), std::nullopt, random_.pick(authors), at, at, std::nullopt};
  }

 private:
  Database& db_;
  SeedRandom& random_;
  std::int64_t now_;
  // Numbers are unique only within one writer, which is why seed_players uses a single one for all
  // accounts. The first account's ban gets 1001 and its note 1002.
  std::int64_t next_number_ = 1001;
};

// index is the player's position in the seeding loop.
void seed_records(RecordWriter& writer, SeedRandom& random, const std::string& account, std::size_t index) {
  // The first accounts show each case for sure; the rest at random.
  switch (index) {
    case 0: writer.write(account, writer.active("BAN")); writer.write(account, writer.note()); return;
    case 1: writer.write(account, writer.permanent_ban()); return;
    case 2: writer.write(account, writer.expired("MUTE")); writer.write(account, writer.revoked("BAN")); return;
    case 3: writer.write(account, writer.legacy("MUTE")); writer.write(account, writer.legacy("BAN")); return;
    case 4: writer.write(account, writer.active("MUTE")); writer.write(account, writer.warning()); return;
    default: break;
  }
  // Accounts that fail this draw have a clean history, and the others get one to three records.
  if (!random.chance(35)) return;
  const int count = 1 + static_cast<int>(random.below(3));
  for (int i = 0; i < count; ++i) {
    // Of eight outcomes, expired punishments take two and the other kinds one each.
    switch (random.below(8)) {
      case 0: writer.write(account, writer.active(random.chance(50) ? "BAN" : "MUTE")); break;
      case 1: case 2: writer.write(account, writer.expired(random.chance(40) ? "BAN" : "MUTE")); break;
      case 3: writer.write(account, writer.revoked(random.chance(50) ? "BAN" : "MUTE")); break;
      case 4: writer.write(account, writer.legacy(random.chance(50) ? "BAN" : "MUTE")); break;
      case 5: writer.write(account, writer.permanent_ban()); break;
      case 6: writer.write(account, writer.warning()); break;
      default: writer.write(account, writer.note()); break;
    }
  }
}

// Random values are drawn into locals, one by one: the order of evaluation of
// function arguments is unspecified, and the seed must come out the same everywhere.
void seed_metrics(Database& db, SeedRandom& random, const std::string& account) {
  // At least 1, and the other totals scale with it, so they stay in proportion to the time played.
  const std::int64_t hours = 1 + random.below(1500);
  const std::int64_t play_time = hours * 3600 + random.below(3600);
  const std::int64_t mined = hours * (20 + random.below(400));
  const std::int64_t placed = hours * (10 + random.below(300));
  const std::int64_t walked_metres = hours * (200 + random.below(900));
  const double walked = static_cast<double>(walked_metres) + static_cast<double>(random.below(10)) / 10.0;
  // At most 600 for each hour, a sixth of the play time. With 10 hours, flight stays within 0 to
  // 6,000 while play_time is at least 36,000.
  const std::int64_t flight = random.below(hours * 600 + 1);
  const std::int64_t explored = random.below(20'000);
  const std::int64_t mobs = hours * random.below(40);
  const std::int64_t deaths = random.below(hours + 5);
  const std::int64_t quests = random.below(120);
  db.query(
        "INSERT INTO player_metrics (account_id, play_time_seconds, blocks_mined, blocks_placed, distance_walked, "
        "flight_time, explored_area, mobs_defeated, deaths, quests_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        account, play_time, mined, placed, walked, flight, explored, mobs, deaths, quests)
      .run();
}

}  // namespace

// Each draw advances the one generator that the loop and the writer share, so adding, removing or
// moving a draw changes that player and the ones after it.
void seed_players(SeedContext& seed) {
  auto& db = seed.db;
  auto& random = seed.random;
  const auto now_ms = seed.now_ms;
  RecordWriter writer(db, random, now_ms);
  for (std::size_t i = 0; i < name_starts.size() * name_ends.size(); ++i) {
    // The start changes fastest: 0 is AshMiner, 24 ZephyrMiner, 25 AshFox. No pair comes twice, so
    // names stay distinct with or without the digits added next.
    std::string name = name_starts[i % name_starts.size()] + name_ends[i / name_starts.size()];
    if (random.chance(30)) name += std::to_string(random.below(100));
    const std::string id = random.uuid();
    const bool linked = random.chance(70);
    std::string email = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    email += "@" + std::string(demo_email_domain);
    const std::string rank = random.pick(ranks);
    // The extra day keeps the newest account at least one day old.
    const std::int64_t joined = now_ms - random.below(1000 * day) - day;
    // What is not drawn stays empty: an unlinked player has no uuid, Minecraft name or connection.
    std::optional<std::string> language, uuid, minecraft_name, connection;
    if (random.chance(85)) language = random.pick(languages);
    if (linked) {
      uuid = random.uuid();
      minecraft_name = name;
      connection = random.pick(connections);
    }
    // password_hash is left out, so these accounts are given no password here.
    db.query(
          "INSERT INTO accounts (id, username, email, rank, joined_at, language, minecraft_uuid, minecraft_name, "
          "game_connection) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          id, name, email, rank, joined, language, uuid, minecraft_name, connection)
        .run();
    db.query("INSERT INTO account_roles (account_id, role_id) VALUES (?, ?)", id, static_cast<int>(player_role)).run();
    // Only linked players can have metrics. For the others the second draw is skipped altogether.
    if (linked && random.chance(85)) seed_metrics(db, random, id);
    seed_records(writer, random, id, i);
    seed.player_ids.push_back(id);
  }
}

}  // namespace tessaron
