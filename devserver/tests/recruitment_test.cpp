// /workflow/recruitment: the seeded positions and applications, a position
// saved with its form, the review actions with their audit lines, and the
// refusals with their sentences.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

constexpr const char* recruitment = "/workflow/recruitment";
// Every record from position_record carries this id, so posting the record twice addresses one
// position: the first post creates it (201) and the next replaces it (200).
constexpr const char* position_id = "0b6f3c1e-7a2d-4c5b-9e8f-1a2b3c4d5e6f";

// Pads the label on purpose, so a round trip shows whether the server trims it. The number comes
// from the id's first character: "1aaaaaaa-..." gives "  Question 1  ".
json question(const std::string& id, const std::string& kind, const std::string& options = "") {
  return {{"id", id}, {"label", "  Question " + id.substr(0, 1) + "  "}, {"kind", kind}, {"required", true},
          {"options", options}};
}

// A valid, closed position with three kinds of question; only the choice has options, one a line.
// Each call builds a new object, so a test can spoil one member without touching another's record.
json position_record() {
  return {{"id", position_id},
          {"title", " Event helper "},
          {"description", "Weekends."},
          {"open", false},
          {"questions", json::array({question("1aaaaaaa-0000-4000-8000-000000000001", "long"),
                                     question("2aaaaaaa-0000-4000-8000-000000000002", "choice", "Yes\nNo"),
                                     question("3aaaaaaa-0000-4000-8000-000000000003", "number")})}};
}

// Each test gets its own server and an admin session on it. The order of the members matters:
// admin is initialised by a login through server, so server must be declared first.
class Recruitment : public ::testing::Test {
 protected:
  TestServer server;
  std::string admin = server.login("admin");

  json state() { return server.get(recruitment, admin).body_json(); }
  HttpResult change(const json& body) { return server.post(recruitment, body, admin); }
  // Returns a copy of the first application with this status, in the order the server lists them.
  // ADD_FAILURE does not stop the test: the caller then gets a null value, and reading a string
  // from it throws.
  json application(const std::string& status) {
    // Held in a local because the loop walks a member of it; looping over a member of the
    // temporary itself could leave the range dangling.
    const auto read = state();
    for (const auto& entry : read["applications"]) {
      if (entry["status"] == status) return entry;
    }
    ADD_FAILURE() << "no application is " << status;
    return {};
  }
  // Unlike application(), records no failure for an unknown id; the null it returns simply makes
  // the caller's comparison fail.
  json position(const std::string& id) {
    const auto read = state();
    for (const auto& entry : read["positions"]) {
      if (entry["id"] == id) return entry;
    }
    return {};
  }
};

TEST_F(Recruitment, SeedsOpenAndWithdrawnPositionsAndAnApplicationInEveryStatus) {
  const auto read = state();
  // A set drops duplicates, so however many positions are seeded, the comparison below asks that
  // both values occur.
  std::set<bool> open;
  for (const auto& entry : read["positions"]) {
    open.insert(entry["open"].get<bool>());
    ASSERT_TRUE(entry["questions"].is_array());
    for (const auto& asked : entry["questions"]) {
      for (const char* text : {"id", "label", "kind", "options"}) EXPECT_TRUE(asked[text].is_string()) << text;
      EXPECT_TRUE(asked["required"].is_boolean());
    }
  }
  EXPECT_EQ(open, (std::set<bool>{true, false}));

  std::set<std::string> statuses;
  // The seed must hold at least one question left unanswered, stored as an empty string and not as
  // a missing value.
  bool an_answer_is_empty = false;
  for (const auto& entry : read["applications"]) {
    statuses.insert(entry["status"].get<std::string>());
    for (const char* text : {"id", "title", "player"}) EXPECT_TRUE(entry[text].is_string()) << text;
    EXPECT_TRUE(entry["rating"].is_number_integer());
    for (const char* list : {"answers", "notes", "audit", "messages"}) EXPECT_TRUE(entry[list].is_array()) << list;
    for (const auto& answer : entry["answers"]) an_answer_is_empty = an_answer_is_empty || answer["value"] == "";
  }
  // Equality works both ways: a status with no seeded application fails, and so does one outside
  // these six.
  EXPECT_EQ(statuses, (std::set<std::string>{"Submitted", "Under review", "Interview", "Decision pending", "Accepted",
                                             "Rejected"}));
  EXPECT_TRUE(an_answer_is_empty);
}

TEST_F(Recruitment, APositionIsCreatedWithItsFormAsSentThenReplacedWhole) {
  const auto created = change({{"action", "position"}, {"position", position_record()}});
  ASSERT_EQ(created.status, 201u) << created.body;
  const auto saved = position(position_id);
  // Compared with the record as sent, so the padded title and labels must come back untouched and
  // no member may be added.
  EXPECT_EQ(saved, position_record());
  // A new position goes to the end of the list.
  EXPECT_EQ(state()["positions"].back()["id"], position_id);

  auto published = position_record();
  published["open"] = true;
  // One question takes the place of three. It reuses the third one's id with another kind, and its
  // blank options are allowed because it is not a choice.
  published["questions"] = json::array({question("3aaaaaaa-0000-4000-8000-000000000003", "long", "  ")});
  const auto replaced = change({{"action", "position"}, {"position", published}});
  ASSERT_EQ(replaced.status, 200u) << replaced.body;
  // A merge would leave the first two questions in place; equality with the single-question record
  // rules that out.
  EXPECT_EQ(position(position_id), published);
}

// The cases build on each other and must run in this order. The first moves the application from
// Submitted to Interview, and every case then looks it up under Interview, so it has to be listed
// ahead of any other application in that status. The expected notes and messages are whole lists,
// so it must also start with neither, and with a rating of 0.
TEST_F(Recruitment, ReviewChangesStoreTheirValueAndLeaveAnAuditLine) {
  const std::string id = application("Submitted")["id"];
  struct Case {
    json body;
    std::string member;
    json expected;
    std::string audit;
  } cases[] = {
      {{{"action", "status"}, {"id", id}, {"status", "Interview"}}, "status", "Interview",
       "admin changed the status from Submitted to Interview"},
      {{{"action", "rating"}, {"id", id}, {"rating", 4}}, "rating", 4, "admin changed the rating from 0 to 4"},
      {{{"action", "note"}, {"id", id}, {"text", "  Strong answers.  "}}, "notes", json::array({"Strong answers."}),
       "admin added a note"},
      {{{"action", "message"}, {"id", id}, {"text", "Interview on Friday?"}}, "messages",
       json::array({{{"author", "admin"}, {"text", "Interview on Friday?"}}}), "admin wrote to the applicant"},
  };
  for (const auto& [body, member, expected, audit] : cases) {
    const auto answer = change(body);
    // Only success is asked for, not one exact code. The assertion stops the test, since a failed
    // first case would make the later lookups read another application.
    ASSERT_LT(answer.status, 300u) << body.dump() << answer.body;
    EXPECT_TRUE(answer.body_json().is_object());
    const auto after = application("Interview");
    EXPECT_EQ(after[member], expected) << body.dump();
    // New audit lines are appended, so the last one belongs to the change just made. The search
    // leaves out whatever stands before " UTC"; after the second case the line must contain "admin
    // changed the rating from 0 to 4" behind the middle dot.
    const std::string last = after["audit"].back();
    EXPECT_NE(last.find(" UTC \u00b7 " + audit), std::string::npos) << last;
  }
}

// Each spoiled position differs from the valid record in one member, so a refusal can only come
// from that member.
TEST_F(Recruitment, RefusesBadChangesWithASentenceAndChangesNothing) {
  const std::string id = application("Submitted")["id"];
  auto blank_title = position_record();
  blank_title["title"] = "   ";
  auto blank_label = position_record();
  blank_label["questions"][0]["label"] = " ";
  auto choice_without_options = position_record();
  // Two lines, both blank: a line break alone does not count as having options.
  choice_without_options["questions"][1]["options"] = " \n ";
  auto unknown_kind = position_record();
  unknown_kind["questions"][0]["kind"] = "date";
  auto not_a_uuid = position_record();
  not_a_uuid["id"] = "position-1";

  // Taken after the login and the lookup, so that only the changes posted in the loop can alter
  // it.
  const std::string before = server.database_fingerprint();
  struct Case {
    std::string what;
    json body;
    unsigned status;
    std::string sentence;
  } cases[] = {
      {"a blank title", {{"action", "position"}, {"position", blank_title}}, 400, "Enter the title."},
      {"a blank question", {{"action", "position"}, {"position", blank_label}}, 400, "Enter the text of every question."},
      {"a choice without options", {{"action", "position"}, {"position", choice_without_options}}, 400,
       "List the options of every choice question, one a line."},
      {"an unknown kind", {{"action", "position"}, {"position", unknown_kind}}, 400, ""},
      {"an id not a UUID", {{"action", "position"}, {"position", not_a_uuid}}, 400, "The position's id must be a UUID."},
      {"no position", {{"action", "position"}}, 400, "Send the position as an object."},
      {"an unknown status", {{"action", "status"}, {"id", id}, {"status", "Hired"}}, 400, ""},
      {"a rating of 6", {{"action", "rating"}, {"id", id}, {"rating", 6}}, 400, ""},
      {"a rating of -1", {{"action", "rating"}, {"id", id}, {"rating", -1}}, 400, ""},
      {"a rating of 2.5", {{"action", "rating"}, {"id", id}, {"rating", 2.5}}, 400, ""},
      {"a blank note", {{"action", "note"}, {"id", id}, {"text", "  "}}, 400, "Enter the text."},
      {"a blank message", {{"action", "message"}, {"id", id}, {"text", ""}}, 400, "Enter the text."},
      {"an unknown application", {{"action", "status"}, {"id", "APP-0"}, {"status", "Accepted"}}, 404,
       "No application has this id."},
  };
  for (const auto& [what, body, status, sentence] : cases) {
    const auto answer = change(body);
    EXPECT_EQ(answer.status, status) << what << ": " << answer.body;
    // A reply without an error member reads as an empty string, which fails both branches below.
    const std::string error = answer.body_json().value("error", "");
    // An empty sentence in the table means that any wording will do, as long as there is some.
    if (sentence.empty()) EXPECT_FALSE(error.empty()) << what;
    else EXPECT_EQ(error, sentence) << what;
  }
  // Checked once for all the cases: a difference tells that some refused change was written, but
  // not which.
  EXPECT_EQ(server.database_fingerprint(), before);
}

// The token is valid, so the answer is 403 and not 401. Reading is refused as well as writing.
TEST_F(Recruitment, TheSupportRoleWithoutRecruitmentManageIsRefused) {
  const auto support = server.login("support");
  EXPECT_EQ(server.get(recruitment, support).status, 403u);
  EXPECT_EQ(server.post(recruitment, {{"action", "note"}, {"id", "APP-1042"}, {"text", "x"}}, support).status, 403u);
}

}  // namespace
}  // namespace tessaron::testing
