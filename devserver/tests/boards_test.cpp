// /workflow/boards: the list, create-or-replace by id with the history the
// server keeps, delete, and the refusals with their sentences.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

constexpr const char* boards = "/workflow/boards";
// Not among the seeded tasks: the first save under it answers 201, which the tests use to tell
// creating from replacing.
constexpr const char* fresh_id = "6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b";

// A task that is accepted as it stands. The blanks around the title and the history line are
// deliberate: tests check that the title is kept as sent and that the page's history is dropped
// for the server's own.
json task_record(const std::string& id = fresh_id) {
  return {{"id", id},          {"title", "  Whitelist the event map  "}, {"description", "Before Friday."},
          {"assignee", "admin"}, {"due", "2027-01-09"},                    {"priority", "Normal"},
          {"stage", "Backlog"},  {"history", json::array({"sent by the page"})}};
}

// The id goes in twice, beside the task and inside it, and the server refuses a save where the two
// differ.
json save_body(const json& task) { return {{"action", "task"}, {"id", task["id"]}, {"task", task}}; }

// Each test gets its own server with two people signed in, so a change can be traced to the one
// who made it. The server must stay declared first: members are initialised in order and both
// tokens are fetched from it.
class Boards : public ::testing::Test {
 protected:
  TestServer server;
  std::string admin = server.login("admin");
  std::string moderator = server.login("moderator");

  json tasks(const std::string& token) { return server.get(boards, token).body_json()["tasks"]; }
  // Reads the list again on each call, so it shows what the server holds now, not what a save
  // answered. Empty when no task has the id.
  std::optional<json> find(const std::string& id) {
    for (const auto& task : tasks(admin)) {
      if (task["id"] == id) return task;
    }
    return std::nullopt;
  }
  HttpResult save(const json& task, const std::string& token) { return server.post(boards, save_body(task), token); }
  // For an unknown id, value() throws and the test fails there.
  std::vector<std::string> history(const std::string& id) { return find(id).value()["history"]; }
};

TEST_F(Boards, ListsTheSeededTasksWithEveryFieldAndTheirHistory) {
  const auto list = tasks(admin);
  ASSERT_GE(list.size(), 5u);
  std::set<std::string> stages;
  for (const auto& task : list) {
    for (const char* text : {"id", "title", "description", "assignee", "due", "priority", "stage"}) {
      EXPECT_TRUE(task[text].is_string()) << text << " of " << task.dump();
    }
    ASSERT_TRUE(task["history"].is_array());
    EXPECT_FALSE(task["history"].empty()) << task.dump();
    stages.insert(task["stage"].get<std::string>());
  }
  // Equal sets work both ways: every stage has at least one seeded task, and no task has a stage
  // outside these five.
  EXPECT_EQ(stages, (std::set<std::string>{"Backlog", "To do", "In progress", "Review", "Done"}));
}

TEST_F(Boards, ASaveCreatesAtTheEndKeepingTheTitleAsSentAndStartsTheServersHistory) {
  const auto created = save(task_record(), admin);
  ASSERT_EQ(created.status, 201u) << created.body;
  EXPECT_TRUE(created.body_json().is_object());

  // The list needs a name of its own, because the reference to its last task would otherwise
  // outlive the temporary it points into.
  const auto list = tasks(admin);
  const auto& last = list.back();
  EXPECT_EQ(last["id"], fresh_id);
  EXPECT_EQ(last["title"], "  Whitelist the event map  ");
  EXPECT_EQ(last["due"], "2027-01-09");
  // One line, not two: the line sent by the page was not kept.
  ASSERT_EQ(last["history"].size(), 1u);
  const std::string line = last["history"][0];
  // Searched for rather than compared whole, since the time in front differs from run to run. The
  // escape is a middle dot.
  EXPECT_NE(line.find(" UTC \u00b7 admin created the task in Backlog"), std::string::npos) << line;
}

TEST_F(Boards, ASaveOfAnExistingIdReplacesItInPlaceAndRecordsWhoChangedWhat) {
  ASSERT_EQ(save(task_record(), admin).status, 201u);
  // The new task is last, so this is its index; the replaced task must still be found there.
  const auto position = tasks(admin).size() - 1;

  // Three members change in one save, and the history gains one line that names all three, in the
  // order assignee, priority, stage. An empty assignee is recorded as unassigning.
  auto moved = task_record();
  moved["stage"] = "In progress";
  moved["priority"] = "Urgent";
  moved["assignee"] = "";
  moved["history"] = json::array();  // the server's history is not the page's to change
  const auto replaced = save(moved, moderator);
  ASSERT_EQ(replaced.status, 200u) << replaced.body;

  const auto list = tasks(admin);
  EXPECT_EQ(list.at(position)["id"], fresh_id);
  EXPECT_EQ(list.at(position)["stage"], "In progress");
  const auto lines = history(fresh_id);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("moderator unassigned it, changed the priority from Normal to Urgent, moved it from "
                          "Backlog to In progress"),
            std::string::npos)
      << lines[1];

  // Sends the same task once more, by the other person. It still differs from the stored one in
  // its empty history, which must not count as a change.
  ASSERT_EQ(save(moved, admin).status, 200u);
  EXPECT_EQ(history(fresh_id).size(), 2u) << "a save that changes nothing adds no line";
}

TEST_F(Boards, TwoPeopleSavingTheSameTaskLastWriteWinsAndTheHistoryKeepsBoth) {
  ASSERT_EQ(save(task_record(), admin).status, 201u);
  // Both opened the task as created; each sends a copy with one change.
  auto renamed = task_record();
  // Only the title differs from the stored task here, and only the stage in the next copy, which
  // still carries the old title.
  renamed["title"] = "Whitelist the winter map";
  auto reviewed = task_record();
  reviewed["stage"] = "Review";
  ASSERT_EQ(save(renamed, admin).status, 200u);
  ASSERT_EQ(save(reviewed, moderator).status, 200u);

  const auto task = find(fresh_id).value();
  EXPECT_EQ(task["stage"], "Review");
  EXPECT_EQ(task["title"], "  Whitelist the event map  ") << "the later copy replaces the whole task";
  const auto lines = history(fresh_id);
  // One line for creating and one for each save. The third names two changes although its sender
  // meant one, because it is worked out against the stored task, which had been renamed by then.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("admin renamed it to \u201cWhitelist the winter map\u201d"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("moderator renamed it to \u201c  Whitelist the event map  \u201d, moved it from Backlog to "
                          "Review"),
            std::string::npos)
      << lines[2];
}

TEST_F(Boards, DeleteRemovesTheTaskAndItsHistoryAndNamesAnUnknownId) {
  ASSERT_EQ(save(task_record(), admin).status, 201u);
  const auto deleted = server.post(boards, {{"action", "delete"}, {"id", fresh_id}}, moderator);
  ASSERT_EQ(deleted.status, 200u) << deleted.body;
  EXPECT_FALSE(find(fresh_id).has_value());

  // A second delete is an error, not a silent success.
  const auto again = server.post(boards, {{"action", "delete"}, {"id", fresh_id}}, moderator);
  EXPECT_EQ(again.status, 404u);
  EXPECT_EQ(again.error(), "No task has this id.");
  // A task saved again under the same id starts a history of its own.
  ASSERT_EQ(save(task_record(), admin).status, 201u);
  // The count would be 2 if the deleted task's lines had survived under the id.
  EXPECT_EQ(history(fresh_id).size(), 1u);
}

TEST_F(Boards, RefusesABadTaskWithASentenceAndChangesNothing) {
  struct Case {
    const char* what;
    json body;
    const char* sentence;
  };
  // Starts from a task that would be accepted and replaces one member, so the refusal can only
  // come from that member. Passing nullptr sends a JSON null, not a missing member.
  const auto with = [](const char* member, json value) {
    auto task = task_record();
    task[member] = std::move(value);
    return save_body(task);
  };
  auto mismatched = save_body(task_record());
  // A well-formed UUID, so the refusal is for the difference and not for the form.
  mismatched["id"] = "00000000-0000-4000-8000-000000000000";
  // The sentences are compared in full. 2027-02-30 has the right form but is no real day, as
  // February 2027 ends on the 28th, so checking digits and hyphens alone would let it through.
  const Case cases[] = {
      {"title of spaces", with("title", "   "), "Enter the title."},
      {"no title", with("title", nullptr), "Enter the title."},
      {"title not a text", with("title", 7), "The title must be a text."},
      {"overlong title", with("title", std::string(201, 'x')), "The title is too long."},
      {"unknown priority", with("priority", "Critical"), "The priority must be Low, Normal, High or Urgent."},
      {"unknown stage", with("stage", "Blocked"), "The stage must be Backlog, To do, In progress, Review or Done."},
      {"due not a date", with("due", "next week"), "The due date must be a date as year-month-day."},
      {"due past the month", with("due", "2027-02-30"), "The due date must be a date as year-month-day."},
      {"id not a UUID", save_body(task_record("task-1")), "The id must be a UUID."},
      {"ids differ", mismatched, "The task's id must be the id it is saved under."},
      {"task not an object", {{"action", "task"}, {"id", fresh_id}, {"task", "x"}}, "Send the task as an object."},
      {"delete without id", {{"action", "delete"}}, "Name the task by its id."},
  };
  const auto before = server.database_fingerprint();
  for (const auto& c : cases) {
    const auto answer = server.post(boards, c.body, admin);
    EXPECT_EQ(answer.status, 400u) << c.what;
    EXPECT_EQ(answer.error(), c.sentence) << c.what;
  }
  // Also covers the history, as long as a refused save writes nothing before it is checked.
  EXPECT_EQ(server.database_fingerprint(), before);
}

TEST_F(Boards, OnlyStaffWithTheBoardsPermissionsReadOrChange) {
  const auto support = server.login("support");
  const auto visitor = server.login("visitor");
  struct Case {
    const char* who;
    const std::string& token;
    unsigned status;
  };
  // Being staff is not enough: support gets 403 just like the visitor. Only the request with an
  // empty token gets 401.
  for (const auto& c : {Case{"support", support, 403u}, Case{"visitor", visitor, 403u}, Case{"nobody", "", 401u}}) {
    EXPECT_EQ(server.get(boards, c.token).status, c.status) << c.who;
    EXPECT_EQ(save(task_record(), c.token).status, c.status) << c.who;
    EXPECT_EQ(server.post(boards, {{"action", "delete"}, {"id", fresh_id}}, c.token).status, c.status) << c.who;
  }
  // Looked up as admin, because the refused callers cannot read the list themselves.
  EXPECT_FALSE(find(fresh_id).has_value());
}

}  // namespace
}  // namespace tessaron::testing
