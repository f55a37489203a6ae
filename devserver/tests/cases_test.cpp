// /cases/tickets and /cases/reports: the seeded cases, every action and its
// refusals, the audit lines, the claim, pictures and internal notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "resources/cases.hpp"
#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// Every test starts from a newly seeded server, with support signed in as the usual caller; tests
// that need another person sign in themselves.
class Cases : public ::testing::Test {
 protected:
  TestServer server;
  std::string support = server.login("support");

  json items(const std::string& path, const std::string& token) {
    const auto answer = server.get(path, token);
    // Not an ASSERT, which can only be used in functions that return nothing. After a failure here
    // the test goes on.
    EXPECT_EQ(answer.status, 200u) << answer.body;
    return answer.body_json()["items"];
  }
  json tickets(const std::string& token) { return items("/cases/tickets", token); }
  json reports(const std::string& token) { return items("/cases/reports", token); }
  // The first seeded case with this status.
  json first(const json& list, const std::string& status) {
    for (const auto& entry : list) {
      if (entry["status"] == status) return entry;
    }
    // Records the failure but does not stop the test, which continues with a null case.
    ADD_FAILURE() << "no case in " << status;
    return {};
  }
  HttpResult ticket_action(json body) { return server.post("/cases/tickets", body, support); }
  HttpResult report_action(json body) { return server.post("/cases/reports", body, support); }
};

// The distinct values in a list, for comparing with the full set of allowed ones. A member that is
// not a text throws and fails the test.
std::set<std::string> values_of(const json& list, const char* member) {
  std::set<std::string> values;
  for (const auto& entry : list) values.insert(entry[member].get<std::string>());
  return values;
}

// Labels the data image/jpeg whatever the bytes are, so the tests can show that the server goes by
// the bytes.
std::string picture_url(std::string bytes) { return data_url("image/jpeg", bytes); }
// A PNG signature followed by filler, `size` bytes in all.
std::string png_bytes(std::size_t size) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // A size below the 8 bytes of the signature would cut it short, so callers must ask for at least
  // that.
  bytes.resize(size, 'x');
  return bytes;
}

TEST_F(Cases, TheSeedHasTicketsInEveryStatusAppealsOfSeededBansAndReportsInEveryStatusAndCategory) {
  const auto ticket_list = tickets(support);
  // Equal in both directions: each status occurs in the seed and no ticket has one outside the
  // list.
  EXPECT_EQ(values_of(ticket_list, "status"), std::set<std::string>(ticket_statuses.begin(), ticket_statuses.end()));
  int appeals = 0;
  for (const auto& ticket : ticket_list) {
    const std::string punishment = ticket["punishment"];
    // Only appeals name a punishment; other tickets leave it empty.
    if (punishment.empty()) continue;
    ++appeals;
    // Drops the leading character, leaving the number that the query compares with punishment_id.
    const auto number = punishment.substr(1);
    const auto found = run_sql(server, ("SELECT count(*) FROM player_records WHERE type = 'BAN' AND punishment_id = " +
                                        number)
                                           .c_str());
    // Exactly one ban must have this number, so an appeal can neither point nowhere nor at two.
    EXPECT_EQ(found, 1) << punishment;
  }
  EXPECT_GE(appeals, 2);

  const auto report_list = reports(support);
  EXPECT_EQ(values_of(report_list, "status"), std::set<std::string>(report_statuses.begin(), report_statuses.end()));
  EXPECT_EQ(values_of(report_list, "category"),
            std::set<std::string>(report_categories.begin(), report_categories.end()));
  int with_evidence = 0;
  for (const auto& report : report_list) {
    // Not every report has evidence, so its presence is checked first. The comparison adds 1 or 0.
    if (report.contains("evidence")) with_evidence += std::string(report["evidence"]).starts_with("data:image/png;base64,");
  }
  EXPECT_GE(with_evidence, 2);

  // The sidebar's counts agree with the lists: open tickets, unresolved reports.
  const auto count = [](const json& list, std::initializer_list<const char*> statuses, bool among) {
    // With among true this counts the cases whose status is listed, with false those whose status
    // is not. For tickets it is called with RESOLVED, CLOSED and false, which leaves the four
    // statuses still being worked on.
    return std::count_if(list.begin(), list.end(), [&](const json& entry) {
      return among == (std::find(statuses.begin(), statuses.end(), entry["status"].get<std::string>()) != statuses.end());
    });
  };
  const auto overview = server.get("/staff/overview", support).body_json();
  EXPECT_EQ(overview["tickets"], count(ticket_list, {"RESOLVED", "CLOSED"}, false));
  EXPECT_EQ(overview["reports"], count(report_list, {"OPEN", "INVESTIGATING"}, true));
}

TEST_F(Cases, ActionsRefuseWhatTheyCannotTakeWithASentence) {
  // The ids come from the seeded cases by status, so the test does not depend on fixed numbers for
  // cases that must exist.
  const auto open = first(tickets(support), "OPEN")["id"];
  const auto closed = first(tickets(support), "CLOSED")["id"];
  const auto report = first(reports(support), "OPEN")["id"];
  struct Case {
    const char* path;
    json body;
    unsigned status;
    std::string error;
  };
  // The status tells the kinds of refusal apart: 400 for a body that cannot be taken, 404 for an
  // unknown id, 409 for a closed ticket and 415 for bytes that are no accepted picture. The 415
  // row is labelled image/jpeg and still refused, because its decoded bytes are HTML. Reports have
  // no reply action and tickets no close action, so each answers Unknown action.
  const Case cases[] = {
      {"/cases/tickets", {{"id", open}, {"action", "status"}, {"status", "DONE"}}, 400,
       "The status must be OPEN, IN PROGRESS, WAITING FOR PLAYER, WAITING FOR SUPPORT, RESOLVED or CLOSED."},
      {"/cases/tickets", {{"id", open}, {"action", "priority"}, {"priority", "low"}}, 400,
       "The priority must be LOW, NORMAL, HIGH or URGENT."},
      {"/cases/tickets", {{"id", open}, {"action", "close"}}, 400, "Unknown action \"close\"."},
      {"/cases/tickets", {{"action", "claim"}}, 400, "Name the ticket in id."},
      {"/cases/tickets", {{"id", 99999}, {"action", "claim"}}, 404, "There is no ticket with this id."},
      {"/cases/tickets", {{"action", "reply"}, {"id", closed}, {"text", "Hello"}, {"internal", false}}, 409,
       "This ticket is closed and takes no more messages."},
      {"/cases/tickets", {{"action", "reply"}, {"id", open}, {"text", "   "}, {"internal", false}}, 400,
       "Write a message."},
      {"/cases/tickets", {{"action", "reply"}, {"id", open}, {"text", "Hi"}, {"internal", "yes"}}, 400,
       "The internal must be true or false."},
      {"/cases/tickets",
       {{"action", "reply"}, {"id", open}, {"text", "Hi"}, {"internal", false}, {"attachment", picture_url(png_bytes(64))}},
       400, "Name the attached picture in filename."},
      {"/cases/tickets",
       {{"action", "reply"}, {"id", open}, {"text", "Hi"}, {"filename", "a.png"}, {"attachment", "javascript:alert(1)"}},
       400, "The attachment must be a picture as a base64 data URL."},
      {"/cases/tickets",
       {{"action", "reply"}, {"id", open}, {"text", "Hi"}, {"filename", "a.html"}, {"attachment", picture_url("<html>")}},
       415, "The picture must be a PNG, JPEG or WebP image."},
      {"/cases/reports", {{"id", report}, {"action", "status"}, {"status", "CLOSED"}}, 400,
       "The status must be OPEN, INVESTIGATING, RESOLVED or DISMISSED."},
      {"/cases/reports", {{"id", report}, {"action", "status"}, {"status", "RESOLVED"}, {"result", " "}}, 400,
       "Write the outcome the reporter sees."},
      {"/cases/reports", {{"id", report}, {"action", "note"}, {"text", ""}}, 400, "Write the note."},
      {"/cases/reports", {{"id", report}, {"action", "reply"}}, 400, "Unknown action \"reply\"."},
      {"/cases/reports", {{"id", 1}, {"action", "claim"}}, 404, "There is no report with this id."},
  };
  const auto before = server.database_fingerprint();
  for (const auto& c : cases) {
    const auto answer = server.post(c.path, c.body, support);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.error(), c.error) << c.body;
  }
  // One comparison for the whole table: no refused action may leave a message, a status or an
  // audit line behind.
  EXPECT_EQ(server.database_fingerprint(), before);
}

TEST_F(Cases, EachActionChangesTheCaseAndAppendsTheServersAuditLine) {
  const auto ticket = first(tickets(support), "OPEN")["id"];
  const auto report = first(reports(support), "OPEN")["id"];
  struct Case {
    const char* path;
    json body;
    const char* member;
    json expected;
    std::string audit;
  };
  // The rows run in order on one ticket and one report, so each builds on the one before. The last
  // row reopens the report that the row above it resolved, and the outcome "Banned." must be empty
  // again afterwards. Its audit line then names no outcome either.
  const Case cases[] = {
      {"/cases/tickets", {{"id", ticket}, {"action", "status"}, {"status", "WAITING FOR PLAYER"}}, "status",
       "WAITING FOR PLAYER", "support · set the status to WAITING FOR PLAYER"},
      {"/cases/tickets", {{"id", ticket}, {"action", "priority"}, {"priority", "URGENT"}}, "priority", "URGENT",
       "support · set the priority to URGENT"},
      {"/cases/reports", {{"id", report}, {"action", "priority"}, {"priority", "LOW"}}, "priority", "LOW",
       "support · set the priority to LOW"},
      {"/cases/reports", {{"id", report}, {"action", "note"}, {"text", "Seen it."}}, "notes", json::array({"Seen it."}),
       "support · added an internal note"},
      {"/cases/reports",
       {{"id", report}, {"action", "status"}, {"result", "Banned."}, {"status", "RESOLVED"}, {"text", "Banned."}},
       "result", "Banned.", "support · set the status to RESOLVED with the outcome: Banned."},
      {"/cases/reports", {{"id", report}, {"action", "status"}, {"status", "OPEN"}, {"result", ""}, {"text", ""}},
       "result", "", "support · set the status to OPEN"},
  };
  for (const auto& c : cases) {
    const auto answer = server.post(c.path, c.body, support);
    // Stops at the first refusal, since later rows depend on the state left by earlier ones.
    ASSERT_EQ(answer.status, 200u) << answer.body;
    const auto record = answer.body_json();
    EXPECT_EQ(record[c.member], c.expected) << c.body;
    // The newest audit line is the last, so this is the one the action just added.
    const std::string line = record["audit"].back();
    // Compared by its end, because the time in front changes with each run.
    EXPECT_TRUE(line.ends_with(c.audit)) << line;
    EXPECT_TRUE(line.starts_with("20")) << line;  // the server's time comes first
  }
}

TEST_F(Cases, AClaimRecordsTheCallerWhateverNameTheBodyGives) {
  const auto admin = server.login("admin");
  const auto ticket = first(tickets(support), "OPEN")["id"];
  const auto report = first(reports(support), "OPEN")["id"];
  // The body names someone other than the caller, and the answer must still show the account
  // behind the token. The requested status, in contrast, is taken from the body.
  const auto claimed =
      server.post("/cases/tickets", {{"id", ticket}, {"action", "claim"}, {"assigned", "Pelloran"}, {"status", "IN PROGRESS"}},
                  admin)
          .body_json();
  EXPECT_EQ(claimed["assigned"], "admin");
  EXPECT_EQ(claimed["status"], "IN PROGRESS");
  // The same check the other way round: support claims while the body says admin, so a server that
  // always wrote admin would fail here.
  const auto investigated = report_action({{"id", report}, {"action", "claim"}, {"assigned", "admin"}, {"status", "INVESTIGATING"}})
                                .body_json();
  EXPECT_EQ(investigated["assigned"], "support");
  EXPECT_EQ(investigated["status"], "INVESTIGATING");
  EXPECT_TRUE(std::string(investigated["audit"].back()).ends_with("support · claimed the report (INVESTIGATING)"));
}

TEST_F(Cases, ARepliedPictureIsCheckedByItsDecodedSizeAndTypedByItsBytes) {
  const auto ticket = first(tickets(support), "OPEN")["id"];
  // Sends bytes under a chosen file name, always labelled image/jpeg by picture_url(), so name,
  // label and content can disagree.
  const auto reply = [&](const std::string& bytes, const char* name) {
    return ticket_action({{"action", "reply"}, {"id", ticket}, {"text", "See this"}, {"internal", false},
                          {"filename", name}, {"attachment", picture_url(bytes)}});
  };
  // Exactly at the limit of 1 MiB. Base64 writes 4 characters for 3 bytes, so these 1048576 bytes
  // travel as 1398104 characters; a limit applied to the encoded text would wrongly refuse them.
  const auto whole = reply(png_bytes(picture_limit_bytes), "shot.jpg");
  ASSERT_EQ(whole.status, 200u) << whole.error();
  const auto message = whole.body_json()["messages"].back();
  EXPECT_EQ(message["filename"], "shot.jpg");
  // Comes back as image/png although it was sent as image/jpeg and named .jpg. The name is kept as
  // given and only the type is corrected.
  EXPECT_EQ(message["attachment"], data_url("image/png", png_bytes(picture_limit_bytes)));

  // The picture is also served by itself, under the id of the message that carries it, as plain
  // bytes instead of base64.
  const auto bytes = server.get("/cases/tickets/attachments/" + std::to_string(message["id"].get<int>()), support);
  EXPECT_EQ(bytes.status, 200u);
  EXPECT_EQ(bytes.header("content-type"), "image/png");
  EXPECT_EQ(bytes.body.size(), picture_limit_bytes);
  // The file name travels in this header, so a saved picture keeps it.
  EXPECT_NE(bytes.header("content-disposition").find("shot.jpg"), std::string::npos);

  // One byte more than the accepted picture, which fixes the limit from both sides.
  const auto over = reply(png_bytes(picture_limit_bytes + 1), "big.png");
  EXPECT_EQ(over.status, 413u);
  EXPECT_EQ(over.error(), "The picture is larger than 1 MiB.");
  // Only the tickets take a body that large.
  const json large = {{"action", "note"}, {"id", 2001}, {"text", std::string(picture_limit_bytes, 'n')}};
  // This body is smaller than the encoded picture the ticket accepted above, and is still refused
  // for its size.
  EXPECT_EQ(report_action(large).status, 413u);
}

TEST_F(Cases, InternalNotesReachOnlyACallerWhoMayManageTheCases) {
  const auto ticket = first(tickets(support), "OPEN")["id"];
  // The note carries a picture so that both ways to it, the message in the list and the
  // attachment's own address, can be checked.
  const auto noted = ticket_action({{"action", "reply"}, {"id", ticket}, {"text", "Staff only"}, {"internal", true},
                                    {"filename", "note.png"}, {"attachment", picture_url(png_bytes(100))}})
                         .body_json();
  const auto note = noted["messages"].back();
  EXPECT_EQ(note["internal"], true);
  const auto attachment = "/cases/tickets/attachments/" + std::to_string(note["id"].get<int>());
  // Readable while support may manage tickets, which shows that the 404 at the end comes from the
  // lost permission and not from a wrong address.
  EXPECT_EQ(server.get(attachment, support).status, 200u);

  // Changes the role directly in the database and keeps using the old token. The checks below
  // therefore also show that permissions are looked up at each request and not fixed at sign-in.
  // The lists themselves stay readable, as only the two manage permissions are taken away.
  run_sql(server,
          "DELETE FROM role_permissions WHERE role_id = (SELECT id FROM roles WHERE name = 'support') "
          "AND permission IN ('tickets.manage', 'reports.manage')");
  int internal = 0;
  for (const auto& ticket_seen : tickets(support)) {
    // Counts internal messages over all tickets, not just the one above, so seeded notes must be
    // hidden as well.
    for (const auto& message : ticket_seen["messages"]) internal += message["internal"] == true;
  }
  EXPECT_EQ(internal, 0);
  // The member must be absent, not empty, so the caller cannot even see that reports have notes.
  for (const auto& report : reports(support)) EXPECT_FALSE(report.contains("notes")) << report["id"];
  // 404 rather than 403, the same as for an attachment that does not exist, so the answer does not
  // reveal the note.
  EXPECT_EQ(server.get(attachment, support).status, 404u);
}

}  // namespace
}  // namespace tessaron::testing
