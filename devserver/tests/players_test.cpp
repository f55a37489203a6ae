// /staff/players: the directory, one account, and its records.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// GoogleTest builds a new fixture for each test, so records created in one test are not there in
// the next.
class Players : public ::testing::Test {
 protected:
  TestServer server;
  std::string admin = server.login("admin");

  // The search text goes into the URL as it stands, so callers must percent-encode it themselves:
  // "%40" for an at sign, "%25" for a percent sign.
  json list(const std::string& search, const std::string& token) {
    return server.get("/staff/players?search=" + search, token).body_json();
  }
  // By value: a range-for over a member of a temporary would dangle.
  json players(const std::string& search, const std::string& token) { return list(search, token)["players"]; }
  // Asks as admin, whatever token the calling test is using for its own requests.
  json records(const std::string& id) { return account(id, admin)["records"]; }
  // A seeded player by position in the unfiltered list.
  json player(std::size_t index) { return list("", admin)["players"].at(index); }
  json account(const std::string& id, const std::string& token) {
    return server.get("/staff/players/" + id, token).body_json();
  }
  // Both creating and revoking go through this one address; the "action" member of the body tells
  // them apart.
  HttpResult act(const std::string& id, const json& body, const std::string& token) {
    return server.post("/staff/players/" + id, body, token);
  }
  // Reads the server's own clock, which tests can move forward. The machine's clock would disagree
  // with it after an advance.
  std::int64_t server_now() { return server.call(verb::get, "/__test/clock").body_json()["nowMs"]; }
  // A record of this account whose status, worked out as the console does, is `status`.
  std::optional<json> find_record(const std::string& status, std::string* account_id = nullptr);
};

// The order of the checks matters. Revocation is tested first, so a revoked ban stays REVOKED even
// after its expiry has passed, and kinds that never run, such as WARN and NOTE, are settled before
// the times are looked at.
std::string status_of(const json& record, std::int64_t now) {
  if (record.contains("revokedAt")) return "REVOKED";
  const std::string type = record["type"];
  if (type != "BAN" && type != "MUTE") return "COMPLETED";
  if (!record.contains("issuedAt")) return "LEGACY";
  // A null expiry means permanent and falls through to ACTIVE. The end is inclusive: a record with
  // expiresAt 5000 is already expired when now is 5000.
  if (record.contains("expiresAt") && !record["expiresAt"].is_null() && record["expiresAt"].get<std::int64_t>() <= now)
    return "EXPIRED";
  return "ACTIVE";
}

// Walks the unfiltered list, fetching each account in turn, and returns the first record that
// matches. It sees no further than the accounts that list returns, and account_id is written only
// when a record is found.
std::optional<json> Players::find_record(const std::string& status, std::string* account_id) {
  // The clock is read once, so the whole walk judges records against the same instant.
  const auto now = server_now();
  for (const auto& p : players("", admin)) {
    for (const auto& record : records(p["id"])) {
      if (status_of(record, now) != status) continue;
      if (account_id) *account_id = p["id"];
      return record;
    }
  }
  return std::nullopt;
}

TEST_F(Players, PermissionFlagsFollowTheCallersPermissions) {
  struct Case {
    const char* user;
    bool create, revoke, note;
  };
  // Support is the telling case: it may write notes but neither create punishments nor revoke
  // them.
  for (const auto& c : {Case{"admin", true, true, true}, Case{"moderator", true, true, true},
                        Case{"support", false, false, true}}) {
    const auto answer = list("", server.login(c.user));
    EXPECT_EQ(answer["canCreate"], c.create) << c.user;
    EXPECT_EQ(answer["canRevoke"], c.revoke) << c.user;
    EXPECT_EQ(answer["canNote"], c.note) << c.user;
  }
  // A visitor is refused the whole directory rather than given one with the three flags off.
  EXPECT_EQ(server.get("/staff/players?search=", server.login("visitor")).status, 403u);
}

// The search ignores case, matches part of a name, and treats SQL wildcards as ordinary
// characters.
TEST_F(Players, SearchCoversNameIdAndEmailAndStopsAt200) {
  const auto all = list("", admin)["players"];
  EXPECT_EQ(all.size(), 200u) << "the seed holds more than 200 accounts";

  const auto ash = list("aSh", admin)["players"];
  ASSERT_FALSE(ash.empty());
  for (const auto& p : ash) {
    std::string name = p["name"];
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the cast to unsigned char.
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(name.find("ash"), std::string::npos) << name;
  }

  const std::string id = all[7]["id"];
  // The first 13 characters of an id are enough to find its account, and they must single out one
  // account in the seed.
  const auto by_id = list(id.substr(0, 13), admin)["players"];
  ASSERT_EQ(by_id.size(), 1u);
  EXPECT_EQ(by_id[0]["id"], id);

  const auto by_email = list("support%40example.net", admin)["players"];
  ASSERT_EQ(by_email.size(), 1u);
  EXPECT_EQ(by_email[0]["name"], "support");

  // Taken as a LIKE pattern, either character would match nearly everything, so an empty list
  // proves the escaping. This relies on no seeded name, id or email containing them.
  EXPECT_TRUE(list("%25", admin)["players"].empty()) << "% is matched literally";
  EXPECT_TRUE(list("_", admin)["players"].empty()) << "_ is matched literally";
}

// Leaving the field out is not enough: if the search still matched emails, a hit would tell
// support which address an account has. The same search text must therefore find nothing for them.
TEST_F(Players, EmailIsShownAndSearchedOnlyForStaffWhoMaySeeIt) {
  const auto support = server.login("support");
  const auto answer = list("", support)["players"];
  ASSERT_FALSE(answer.empty());
  for (const auto& p : answer) EXPECT_FALSE(p.contains("email")) << p;
  EXPECT_TRUE(list("%40example.net", support)["players"].empty());
  EXPECT_TRUE(list("", admin)["players"][0].contains("email"));
}

TEST_F(Players, AnAccountCarriesItsFieldsMetricsAndRecords) {
  // Stays null until a suitable account turns up, so the is_object check below fails with a clear
  // message instead of the later lookups failing on missing members.
  json found;
  for (const auto& p : players("", admin)) {
    const auto detail = account(p["id"], admin);
    // An account may lack metrics, a minecraft link or records, so the loop looks for one that has
    // the three together.
    if (detail.contains("metrics") && detail.contains("minecraft") && !detail["records"].empty()) {
      found = detail;
      break;
    }
  }
  ASSERT_TRUE(found.is_object()) << "the seed has linked accounts with statistics and records";
  for (const char* key : {"playTimeSeconds", "blocksMined", "blocksPlaced", "distanceWalked", "flightTime",
                          "exploredArea", "mobsDefeated", "deaths", "questsCompleted"}) {
    EXPECT_TRUE(found["metrics"][key].is_number()) << key;
  }
  EXPECT_TRUE(found["minecraft"]["connection"].is_string());
  const auto& record = found["records"][0];
  for (const char* key : {"id", "type", "punishmentId", "reason", "author", "date"}) {
    EXPECT_TRUE(record[key].is_string()) << key;
  }
  EXPECT_EQ(server.get("/staff/players/no-such-account", admin).status, 404u);
}

TEST_F(Players, TheSeedHoldsEveryKindOfRecord) {
  for (const char* status : {"ACTIVE", "EXPIRED", "REVOKED", "LEGACY", "COMPLETED"}) {
    EXPECT_TRUE(find_record(status)) << status;
  }
  // Permanent here means that expiresAt is present and null. A record without the member does not
  // count, since that is how kinds without an expiry look.
  bool permanent = false, banned = false;
  for (const auto& p : players("", admin)) {
    banned = banned || p["banned"].get<bool>();
    for (const auto& record : records(p["id"])) {
      permanent = permanent || (record.contains("expiresAt") && record["expiresAt"].is_null());
    }
  }
  EXPECT_TRUE(permanent);
  EXPECT_TRUE(banned);
}

// The body carries its own issuedAt, expiresAt and author, and the server must ignore them: taking
// them would let a caller backdate a punishment or put it in another name.
TEST_F(Players, CreatingSetsTheTimesOnTheServer) {
  const std::string id = player(10)["id"];
  // The two clock readings around the request bracket it, so the issue time can be checked without
  // knowing the exact millisecond.
  const auto before = server_now();
  const auto created = act(id,
                           {{"action", "create"},
                            {"kind", "MUTE"},
                            {"reason", "  Spam  "},
                            {"duration", "10 minutes"},
                            {"issuedAt", 1},
                            {"expiresAt", 2},
                            {"author", "someone else"}},
                           admin);
  const auto after = server_now();
  ASSERT_EQ(created.status, 201u) << created.body;
  const auto record = created.body_json()["record"];
  EXPECT_GE(record["issuedAt"].get<std::int64_t>(), before);
  EXPECT_LE(record["issuedAt"].get<std::int64_t>(), after);
  // Ten minutes is 10 * 60 * 1000 = 600'000 ms, counted from the server's issue time and not from
  // the value 1 in the request.
  EXPECT_EQ(record["expiresAt"].get<std::int64_t>(), record["issuedAt"].get<std::int64_t>() + 600'000);
  EXPECT_EQ(record["author"], "admin");
  EXPECT_EQ(record["duration"], "10 minutes");
  EXPECT_EQ(record["reason"], "Spam");

  const auto records = account(id, admin)["records"];
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0]["id"], record["id"]) << "newest first";
}

// Null and absent mean different things: a permanent ban has an expiresAt of null, while a warning
// or note has no such member, even when the request names a duration.
TEST_F(Players, PermanentHasANullExpiryAndWarningsAndNotesNone) {
  const std::string id = player(11)["id"];
  const auto ban = act(id, {{"action", "create"}, {"kind", "BAN"}, {"reason", "Cheating"}, {"duration", "Permanent"}}, admin)
                       .body_json()["record"];
  ASSERT_TRUE(ban.contains("expiresAt"));
  EXPECT_TRUE(ban["expiresAt"].is_null());
  // Takes the first hit of a search by name, so it relies on that name leading back to the same
  // account.
  EXPECT_TRUE(list(player(11)["name"], admin)["players"][0]["banned"]);

  for (const char* kind : {"WARN", "NOTE"}) {
    const auto record = act(id, {{"action", "create"}, {"kind", kind}, {"reason", "Noted"}, {"duration", "7 days"}}, admin)
                            .body_json()["record"];
    EXPECT_FALSE(record.contains("expiresAt")) << kind;
    EXPECT_FALSE(record.contains("duration")) << kind;
    EXPECT_TRUE(record.contains("issuedAt")) << kind;
  }
}

// The number is sent as a string of digits, hence the conversion before comparing. Kinds share one
// sequence: a note created right after a warning gets the next number.
TEST_F(Players, PunishmentNumbersCountUp) {
  const std::string id = player(12)["id"];
  const auto first = act(id, {{"action", "create"}, {"kind", "WARN"}, {"reason", "One"}}, admin).body_json()["record"];
  const auto second = act(id, {{"action", "create"}, {"kind", "NOTE"}, {"reason", "Two"}}, admin).body_json()["record"];
  EXPECT_EQ(std::stoll(second["punishmentId"].get<std::string>()),
            std::stoll(first["punishmentId"].get<std::string>()) + 1);
}

TEST_F(Players, SupportMayAddNotesButAForgedBanIsRefused) {
  const auto support = server.login("support");
  const std::string id = player(13)["id"];
  // Taken after the login, so that nothing the login stores can pass for a change made by the
  // refused requests.
  const auto before = server.database_fingerprint();
  for (const char* kind : {"BAN", "MUTE", "WARN"}) {
    const auto forged = act(id, {{"action", "create"}, {"kind", kind}, {"reason", "x"}, {"duration", "1 hour"}}, support);
    EXPECT_EQ(forged.status, 403u) << kind;
    // The refusal must name the kind that was asked for, so that the message tells the caller
    // which right is lacking.
    EXPECT_NE(forged.error().find(kind), std::string::npos) << forged.body;
  }
  EXPECT_EQ(server.database_fingerprint(), before);
  EXPECT_EQ(act(id, {{"action", "create"}, {"kind", "NOTE"}, {"reason", "Asked for help"}}, support).status, 201u);
}

TEST_F(Players, BadCreateInputIs400AndChangesNothing) {
  const std::string id = player(14)["id"];
  // Kinds are case-sensitive, so "ban" fails. A reason must hold more than spaces and 4001
  // characters are too many. Durations come from a fixed set: "2 hours" is refused although "10
  // minutes" and "7 days" are accepted in other tests.
  const json cases[] = {
      {{"action", "create"}, {"reason", "x"}, {"duration", "1 hour"}},
      {{"action", "create"}, {"kind", "KICK"}, {"reason", "x"}},
      {{"action", "create"}, {"kind", "ban"}, {"reason", "x"}, {"duration", "1 hour"}},
      {{"action", "create"}, {"kind", "BAN"}, {"reason", "   "}, {"duration", "1 hour"}},
      {{"action", "create"}, {"kind", "BAN"}, {"duration", "1 hour"}},
      {{"action", "create"}, {"kind", "BAN"}, {"reason", std::string(4001, 'r')}, {"duration", "1 hour"}},
      {{"action", "create"}, {"kind", "BAN"}, {"reason", "x"}, {"duration", "2 hours"}},
      {{"action", "create"}, {"kind", "MUTE"}, {"reason", "x"}},
      {{"kind", "BAN"}, {"reason", "x"}, {"duration", "1 hour"}},
  };
  const auto before = server.database_fingerprint();
  for (const auto& body : cases) {
    const auto result = act(id, body, admin);
    EXPECT_EQ(result.status, 400u) << body.dump().substr(0, 120);
    EXPECT_FALSE(result.error().empty());
  }
  // Compared once after the loop: a write by any one of the refused requests would show here.
  EXPECT_EQ(server.database_fingerprint(), before);
  EXPECT_EQ(act("no-such-account", {{"action", "create"}, {"kind", "WARN"}, {"reason", "x"}}, admin).status, 404u);
}

// Revoking adds revokedAt, revokedBy and revokeReason to the record and leaves the issued fields
// as they were. The ban stops counting at once, which the banned flag shows as long as the account
// has no other ban in force.
TEST_F(Players, RevokingKeepsTheRecordAndOnlyActiveOnesCanBeRevoked) {
  const std::string id = player(15)["id"];
  const auto issued = act(id, {{"action", "create"}, {"kind", "BAN"}, {"reason", "Fly"}, {"duration", "7 days"}}, admin)
                          .body_json()["record"];
  EXPECT_TRUE(list(player(15)["name"], admin)["players"][0]["banned"]);

  // A moderator revokes what admin issued, so the right does not depend on being the author. The
  // spaces around the reason are trimmed off.
  const auto revoked = act(id, {{"action", "revoke"}, {"recordId", issued["id"]}, {"reason", " Appeal accepted "}},
                           server.login("moderator"));
  ASSERT_EQ(revoked.status, 200u) << revoked.body;
  const auto record = revoked.body_json()["record"];
  for (const char* key : {"id", "type", "punishmentId", "reason", "duration", "author", "issuedAt", "expiresAt"}) {
    EXPECT_EQ(record[key], issued[key]) << key << " is kept";
  }
  EXPECT_EQ(record["revokedBy"], "moderator");
  EXPECT_EQ(record["revokeReason"], "Appeal accepted");
  EXPECT_TRUE(record["revokedAt"].is_number_integer());
  EXPECT_FALSE(list(player(15)["name"], admin)["players"][0]["banned"]);

  // The record is found but no longer active, so the answer is 409 and not 404.
  const auto again = act(id, {{"action", "revoke"}, {"recordId", issued["id"]}, {"reason", "Twice"}}, admin);
  EXPECT_EQ(again.status, 409u);
  EXPECT_FALSE(again.error().empty());

  // The seed supplies these, as a record created now could not be expired or lack its issue time.
  for (const char* status : {"EXPIRED", "LEGACY", "COMPLETED"}) {
    std::string owner;
    const auto old = find_record(status, &owner);
    ASSERT_TRUE(old) << status;
    EXPECT_EQ(act(owner, {{"action", "revoke"}, {"recordId", (*old)["id"]}, {"reason", "No"}}, admin).status, 409u)
        << status;
  }
}

// The banned flag follows the clock: the ban ends without any request that lifts it.
TEST_F(Players, ATimedBanRunsOutWithTheClock) {
  json target;
  for (const auto& p : players("", admin)) {
    // The account must start without a ban, since an older one still in force would keep the flag
    // true after the new one ends.
    if (!p["banned"]) target = p;
    if (!target.is_null()) break;
  }
  ASSERT_FALSE(target.is_null());
  const std::string id = target["id"];
  const auto ban = act(id, {{"action", "create"}, {"kind", "BAN"}, {"reason", "Xray"}, {"duration", "10 minutes"}}, admin)
                       .body_json()["record"];
  EXPECT_TRUE(account(id, admin)["banned"]);

  // Exactly the length of the ban. Because the end is inclusive, reaching expiresAt is enough and
  // no extra millisecond is needed.
  server.call(verb::post, "/__test/clock", json{{"advanceMs", 600'000}});
  EXPECT_FALSE(account(id, admin)["banned"]);
  EXPECT_FALSE(players(target["name"], admin)[0]["banned"]);
  EXPECT_EQ(act(id, {{"action", "revoke"}, {"recordId", ban["id"]}, {"reason", "Late"}}, admin).status, 409u);
}

TEST_F(Players, RevocationNeedsTheRightAReasonAndARecordOfThatAccount) {
  std::string owner;
  const auto active = find_record("ACTIVE", &owner);
  ASSERT_TRUE(active);
  const auto support = server.login("support");
  const auto before = server.database_fingerprint();
  EXPECT_EQ(act(owner, {{"action", "revoke"}, {"recordId", (*active)["id"]}, {"reason", "x"}}, support).status, 403u);
  // A reason of spaces alone is as good as none, and both it and a missing recordId give 400,
  // while a well-formed id that matches nothing gives 404.
  EXPECT_EQ(act(owner, {{"action", "revoke"}, {"recordId", (*active)["id"]}, {"reason", "  "}}, admin).status, 400u);
  EXPECT_EQ(act(owner, {{"action", "revoke"}, {"reason", "x"}}, admin).status, 400u);
  EXPECT_EQ(act(owner, {{"action", "revoke"}, {"recordId", "999999"}, {"reason", "x"}}, admin).status, 404u);
  // Picks an account that is sure not to own the record: the first in the list, or the second if
  // the first is the owner.
  const std::string other = owner == player(0)["id"] ? player(1)["id"] : player(0)["id"];
  // The record exists and is active, but under another account, so the answer is the same as for
  // an unknown record.
  EXPECT_EQ(act(other, {{"action", "revoke"}, {"recordId", (*active)["id"]}, {"reason", "x"}}, admin).status, 404u);
  EXPECT_EQ(server.database_fingerprint(), before);
}

TEST(PlayerRecordCap, AnAnswerHoldsTheNewestRecordsAndCountsTheOlderOnesWhichStillCount) {
  // The cap has to be set while the server is being built, which is why this test makes its own
  // server instead of using the fixture.
  TestServer server([](ServerOptions& options) { options.limits.records_per_player = 3; });
  const auto admin = server.login("admin");
  const std::string id = server.get("/staff/players?search=", admin).body_json()["players"][5]["id"];
  const auto answer = [&] { return server.get("/staff/players/" + id, admin).body_json(); };
  const auto before = answer();
  // Shown plus older gives the true number of records, whatever the cap hides.
  const auto total_before = before["records"].size() + before["olderRecords"].get<std::size_t>();

  // A failed ASSERT inside the lambda leaves only the lambda, not the test, so the checks below
  // still run.
  const auto create = [&](const json& body) {
    auto all = body;
    all["action"] = "create";
    ASSERT_EQ(server.post("/staff/players/" + id, all, admin).status, 201u);
  };
  create({{"kind", "BAN"}, {"reason", "Cheating"}, {"duration", "Permanent"}});
  // Three notes fill the cap of 3 and push the ban, now fourth newest, out of the answer.
  for (const char* reason : {"first", "second", "third"}) create({{"kind", "NOTE"}, {"reason", reason}});

  const auto after = answer();
  ASSERT_EQ(after["records"].size(), 3u);
  EXPECT_EQ(after["records"][0]["reason"], "third") << "newest first";
  EXPECT_EQ(after["records"][2]["reason"], "first");
  // Four records were added and three are shown, so the older ones number total_before + 4 - 3.
  // With 5 records at first there are 9 in total, 3 shown and 6 older.
  EXPECT_EQ(after["olderRecords"], total_before + 1);
  EXPECT_TRUE(after["banned"]) << "a ban left out of the answer is still in force";
}

}  // namespace
}  // namespace tessaron::testing
