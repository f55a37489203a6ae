// The staff chat on /communication: history, send and reply, hearts, hiding
// and restoring, avatars, refusals, and the change signal on /ws.
#include <gtest/gtest.h>

#include "test_client.hpp"
#include "websocket_client.hpp"

namespace tessaron::testing {
namespace {

// Each test starts its own TestServer, logs in as one or more of its users and drives the chat
// over HTTP, leaning on the messages the server holds at the start. Reads go through history,
// which records a status other than 200 as a failure but still hands back the parsed body;
// messages narrows that to one channel's list and find_text picks one message from it. Writes go
// through act, which returns the whole answer so that refusals can be checked as well as
// successes. The tests of sends, hearts and hiding read the chat again afterwards, since a status
// alone does not show what was stored.
json history(TestServer& server, const std::string& token, const std::string& channel) {
  const auto answer = server.get("/communication?channel=" + channel, token);
  EXPECT_EQ(answer.status, 200u) << answer.body;
  return answer.body_json();
}

// The answer holds the list under the channel's own name, so one string serves as query parameter
// and as key.
json messages(TestServer& server, const std::string& token, const std::string& channel = "team") {
  return history(server, token, channel)[channel];
}

// The first message with exactly this text wins. A miss is recorded as a failure without ending
// the test, and the caller gets an empty object.
json find_text(const json& list, const std::string& text) {
  for (const auto& message : list) {
    if (message["text"] == text) return message;
  }
  ADD_FAILURE() << "no message \"" << text << "\"";
  return json::object();
}

// The writes share one path; the action field in the body (send, heart or moderate here) tells
// them apart.
HttpResult act(TestServer& server, const std::string& token, json body) {
  return server.post("/communication", body, token);
}

TEST(Chat, HistoryIsOldestFirstWithTheCallersFlagsAndSeesHiddenMessagesOnlyWhenModerating) {
  TestServer server;
  struct Case {
    const char* user;
    bool moderate;
    std::size_t team_messages;
  };
  // The one message between five and four is the hidden "test test", which support does not get.
  for (const Case& c : {Case{"admin", true, 5}, Case{"moderator", true, 5}, Case{"support", false, 4}}) {
    SCOPED_TRACE(c.user);
    const auto token = server.login(c.user);
    const auto answer = history(server, token, "team");
    EXPECT_EQ(answer["moderate"], c.moderate);
    EXPECT_EQ(answer["interactions"], true);
    const auto& list = answer["team"];
    // Stops the test on a wrong count, because the fixed indexes below need the list to be this
    // long.
    ASSERT_EQ(list.size(), c.team_messages);
    // Equal times are allowed, so two messages stored at the same moment do not fail the order
    // check.
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1]["time"], list[i]["time"]);
    for (const auto& message : list) {
      // For support the right side is false throughout, so no message it receives may carry the
      // hidden flag.
      EXPECT_EQ(message["hidden"], c.moderate && message["text"] == "test test");
      EXPECT_EQ(message["own"], message["author"] == c.user);
    }
    const auto reply = find_text(list, "Thanks. Shout if you need the backups.");
    EXPECT_EQ(reply["reply"]["author"], "moderator");
    // Index 2 has to fit both the list of five and the list of four, so the hidden message must
    // come after the third.
    EXPECT_EQ(reply["reply"]["id"], list[2]["id"]);
    EXPECT_EQ(list[0]["hearts"], 2);
    // The count is 2 for each caller while the flag differs: false for admin, true for moderator
    // and support. The std::string makes this a comparison of text, not of two pointers.
    EXPECT_EQ(list[0]["hearted"], c.user != std::string("admin"));
  }
}

TEST(Chat, AReplyToAHiddenMessageIsMarkedUnavailableForEveryone) {
  TestServer server;
  // Admin may see hidden messages and support may not, yet both must get the same mark on the
  // reply.
  for (const char* user : {"admin", "support"}) {
    const auto list = messages(server, server.login(user), "public");
    const auto reply = find_text(list, "Please ignore offers like that; staff never trade items.");
    EXPECT_EQ(reply["replyUnavailable"], true) << user;
    // The quote must be absent altogether, so neither author nor text of the hidden message comes
    // through the reply.
    EXPECT_FALSE(reply.contains("reply")) << user;
  }
}

TEST(Chat, AvatarsAreServedWithTheirOwnContentType) {
  TestServer server;
  const auto token = server.login("support");
  const auto list = messages(server, token);
  EXPECT_EQ(list[0]["avatarId"], "avatar-admin");
  const struct {
    std::string id;
    unsigned status;
    std::string type;
  } cases[] = {{"avatar-admin", 200, "image/jpeg"}, {"avatar-support", 200, "image/png"}, {"nobody", 404, ""}};
  for (const auto& c : cases) {
    const auto answer = server.get("/communication/avatar/" + c.id, token);
    EXPECT_EQ(answer.status, c.status) << c.id;
    // For an unknown id only the status counts; there is no image whose type or size could be
    // checked.
    if (c.status != 200) continue;
    EXPECT_EQ(answer.header("content-type"), c.type) << c.id;
    EXPECT_GT(answer.body.size(), 100u) << c.id;
  }
}

TEST(Chat, ASentMessageAndAReplyComeBackLastAndOwn) {
  TestServer server;
  const auto token = server.login("support");
  // The blanks at both ends are to be trimmed and the inner line break kept, so the list must show
  // "Hello\nthere".
  const auto sent = act(server, token, {{"action", "send"}, {"channel", "team"}, {"text", "  Hello\nthere  "}});
  ASSERT_EQ(sent.status, 201u) << sent.body;
  auto list = messages(server, token);
  EXPECT_EQ(list.back()["text"], "Hello\nthere");
  EXPECT_EQ(list.back()["own"], true);
  EXPECT_EQ(list.back()["author"], "support");

  // A copy of the id, because list is replaced before the id is compared again.
  const auto answered = list.back()["id"];
  ASSERT_EQ(act(server, token, {{"action", "send"}, {"channel", "team"}, {"text", "Me again"}, {"replyTo", answered}})
                .status,
            201u);
  list = messages(server, token);
  // Compares the whole object: the quote carries id, author and the trimmed text, and nothing
  // else.
  EXPECT_EQ(list.back()["reply"], (json{{"id", answered}, {"author", "support"}, {"text", "Hello\nthere"}}));
  EXPECT_EQ(messages(server, token, "public").size(), 2u) << "the other channel is untouched";
}

TEST(Chat, SendsAreRefusedWithASentence) {
  TestServer server;
  const auto token = server.login("support");
  // The id is looked up as admin because support's list leaves the hidden message out; the sends
  // below still use support's token.
  const auto hidden_id = find_text(messages(server, server.login("admin")), "test test")["id"];
  const auto public_id = messages(server, token, "public")[0]["id"];
  // 250 characters beyond the first plane are 500 UTF-16 code units.
  std::string astral;
  // Each round adds four bytes, one code point, two UTF-16 units. The result is 1000 bytes and 250
  // code points, so a limit of 500 counted in bytes would refuse it, and one counted in code
  // points would accept it with the extra "a", which must fail.
  for (int i = 0; i < 250; ++i) astral += "\xF0\x9F\x92\x9C";
  const struct {
    const char* what;
    json body;
    unsigned status;
  } cases[] = {
      {"blank", {{"channel", "team"}, {"text", " \n "}}, 400},
      {"501 characters", {{"channel", "team"}, {"text", std::string(501, 'a')}}, 400},
      {"501 UTF-16 code units", {{"channel", "team"}, {"text", astral + "a"}}, 400},
      {"unknown channel", {{"channel", "general"}, {"text", "hi"}}, 400},
      {"reply to a missing message", {{"channel", "team"}, {"text", "hi"}, {"replyTo", "99999"}}, 404},
      {"reply to a hidden message", {{"channel", "team"}, {"text", "hi"}, {"replyTo", hidden_id}}, 404},
      {"reply across channels", {{"channel", "team"}, {"text", "hi"}, {"replyTo", public_id}}, 404},
      {"500 characters", {{"channel", "team"}, {"text", std::string(500, 'a')}}, 201},
      {"500 UTF-16 code units", {{"channel", "team"}, {"text", astral}}, 201},
  };
  for (const auto& c : cases) {
    json body = c.body;
    // Set on a copy, as the table is const; the table then lists only what differs between the
    // cases.
    body["action"] = "send";
    const auto answer = act(server, token, body);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    if (c.status >= 400) {
      EXPECT_FALSE(answer.error().empty()) << c.what;
    }
  }
  // Support starts with four team messages, and the two sends of exactly 500 units make six.
  EXPECT_EQ(messages(server, token).size(), 6u) << "only the two accepted sends were stored";
}

TEST(Chat, HeartsArePerStaffMember) {
  TestServer server;
  const auto support = server.login("support");
  const auto moderator = server.login("moderator");
  const auto id = messages(server, support)[2]["id"];  // the moderator's, hearted by admin only
  const auto heart = [&](const std::string& token, bool active) {
    return act(server, token, {{"action", "heart"}, {"channel", "team"}, {"id", id}, {"active", active}}).status;
  };
  // Reads the list anew on each call, so every check sees the current state from that member's
  // side.
  const auto seen_by = [&](const std::string& token) { return messages(server, token)[2]; };

  EXPECT_EQ(heart(support, true), 204u);
  EXPECT_EQ(heart(support, true), 204u) << "a second heart from the same member changes nothing";
  EXPECT_EQ(seen_by(support)["hearted"], true);
  // Admin's heart plus support's gives 2; had the repeated heart been counted, this would be 3.
  EXPECT_EQ(seen_by(support)["hearts"], 2);
  EXPECT_EQ(seen_by(moderator)["hearted"], false);

  // The moderator hearts a message of their own, which is accepted like any other.
  EXPECT_EQ(heart(moderator, true), 204u);
  EXPECT_EQ(heart(support, false), 204u);
  EXPECT_EQ(seen_by(support)["hearted"], false);
  // The count went from 2 to 3 with the moderator's heart and back to 2, so taking back support's
  // heart left the other two in place.
  EXPECT_EQ(seen_by(support)["hearts"], 2);
  EXPECT_EQ(seen_by(moderator)["hearted"], true);

  // The string "yes" is not converted to a boolean; active has to be a JSON true or false.
  const auto refused =
      act(server, support, {{"action", "heart"}, {"channel", "team"}, {"id", id}, {"active", "yes"}});
  EXPECT_EQ(refused.status, 400u);
  EXPECT_FALSE(refused.error().empty());
}

TEST(Chat, HidingAndRestoringRecordTheReasonInTheTrail) {
  TestServer server;
  const auto moderator = server.login("moderator");
  const auto support = server.login("support");
  const auto id = messages(server, support)[1]["id"];
  // The reason travels in text, the same field that carries the message in a send.
  const auto moderate = [&](bool hidden, const std::string& reason) {
    return act(server, moderator,
               {{"action", "moderate"}, {"channel", "team"}, {"id", id}, {"hidden", hidden}, {"text", reason}});
  };
  const auto trail = [&] {
    std::vector<std::pair<bool, std::string>> entries;
    Database db(server.database_path());  // a connection of its own, beside the server's
    // The API gives the id as a JSON string while the query binds an integer, hence the
    // conversion. Ordering by id puts the entries in the order they were written.
    auto rows = db.query(
        "SELECT hidden, reason FROM chat_moderation WHERE message_id = ? ORDER BY id", static_cast<std::int64_t>(std::stoll(id.get<std::string>())));
    while (rows.next()) entries.emplace_back(rows.integer(0) != 0, rows.text(1));
    return entries;
  };

  EXPECT_EQ(moderate(true, " \n").status, 400u) << "a reason is required";
  EXPECT_EQ(moderate(true, std::string(501, 'r')).status, 400u);
  EXPECT_EQ(moderate(true, "  Off topic  ").status, 204u);
  EXPECT_EQ(messages(server, moderator)[1]["hidden"], true);
  EXPECT_EQ(messages(server, support).size(), 3u) << "the hidden message is left out for members who cannot moderate";

  EXPECT_EQ(moderate(false, "Context was fine").status, 204u);
  EXPECT_EQ(messages(server, moderator)[1]["hidden"], false);
  EXPECT_EQ(messages(server, support).size(), 4u);
  // Exactly two rows: the two refused attempts left none, and the first reason was stored without
  // its surrounding blanks.
  EXPECT_EQ(trail(), (std::vector<std::pair<bool, std::string>>{{true, "Off topic"}, {false, "Context was fine"}}));
}

TEST(Chat, WhoMayDoWhat) {
  TestServer server;
  const auto support = server.login("support");
  const auto visitor = server.login("visitor");
  const auto id = messages(server, support)[0]["id"];
  // Complete and valid, so that the 403 for support can only come from the missing right and not
  // from the body.
  const json moderate = {{"action", "moderate"}, {"channel", "team"}, {"id", id}, {"hidden", true}, {"text", "x"}};
  const json send = {{"action", "send"}, {"channel", "team"}, {"text", "hi"}};
  // An empty token stands for nobody logged in and gives 401; the visitor is logged in but has no
  // access to the chat and gives 403.
  const struct {
    const char* what;
    std::string token;
    std::optional<json> body;  // none: the history read
    unsigned status;
  } cases[] = {
      {"support moderates", support, moderate, 403},
      {"visitor reads", visitor, std::nullopt, 403},
      {"visitor sends", visitor, send, 403},
      {"nobody sends", "", send, 401},
      {"nobody reads", "", std::nullopt, 401},
  };
  for (const auto& c : cases) {
    const auto answer = c.body ? act(server, c.token, *c.body) : server.get("/communication?channel=team", c.token);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_FALSE(answer.error().empty()) << c.what;
  }
  EXPECT_EQ(server.get("/communication?channel=general", support).status, 400u);
  EXPECT_EQ(messages(server, support).size(), 4u) << "nothing refused was stored";
}

TEST(Chat, EveryChangeReachesEveryOpenSocketAsOneFrame) {
  TestServer server;
  const auto admin = server.login("admin");
  const auto moderator = server.login("moderator");
  Socket first(server.port(), shell_origin), second(server.port(), shell_origin);
  ASSERT_TRUE(first.open_with(admin));
  ASSERT_TRUE(second.open_with(moderator));
  // Comes before the first change, so that both sockets are counted in time to receive the "team"
  // frame.
  ASSERT_TRUE(wait_for_hub(server, 2));

  ASSERT_EQ(act(server, admin, {{"action", "send"}, {"channel", "team"}, {"text", "hi"}}).status, 201u);
  const auto id = messages(server, admin, "public")[0]["id"];
  ASSERT_EQ(act(server, moderator, {{"action", "heart"}, {"channel", "public"}, {"id", id}, {"active", true}}).status,
            204u);
  // Both members must receive both frames in the order of the changes, including the one for their
  // own action.
  for (auto* socket : {&first, &second}) {
    // A send announced twice would show "team" again where the heart's "public" is due.
    for (const char* channel : {"team", "public"}) {
      const auto [frame, ec] = socket->read();
      ASSERT_FALSE(ec) << ec.message();
      // The frame names the channel but carries no text or id, so a client has to read the history
      // to learn what changed.
      EXPECT_EQ(json::parse(frame), (json{{"type", "change"}, {"resource", "communication"}, {"channel", channel}}));
    }
  }
}

}  // namespace
}  // namespace tessaron::testing
