// Three positions, one of them withdrawn, and an application in every review
// status, some with questions left unanswered, notes and a conversation.
#include <vector>

#include "database.hpp"
#include "resources/board_task.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

// For a "choice" question, options holds the possible answers separated by newlines; the other
// kinds here leave it empty.
struct QuestionSeed {
  std::string_view label, kind, options;
  bool required;
};

struct PositionSeed {
  std::string_view title, description;
  bool open;
  std::vector<QuestionSeed> questions;
};

// position is an index into the positions array in seed_recruitment, not a database key;
// position_seqs turns it into one.
struct ApplicationSeed {
  std::size_t position;
  std::string_view player, status;
  int rating;
  std::int64_t days_ago;
  // There may be no more answers than the position has questions, because each answer looks up its
  // question by the same index. A shorter list just leaves the last questions without a row.
  std::vector<std::string_view> answers;  // in form order; empty: not answered
  std::vector<std::string_view> notes;
  std::vector<std::pair<std::string_view, std::string_view>> messages;  // author, text
};

}  // namespace

void seed_recruitment(SeedContext& seed) {
  const PositionSeed positions[] = {
      {"Moderator", "At least 16 years old, 50 hours on the network, calm in chat.", true,
       {{"Why do you want to join the team?", "long", "", true},
        {"How old are you?", "number", "", true},
        {"Which game mode do you play most?", "choice", "BedWars\nSurvival\nSkyBlock", true},
        {"Have you moderated elsewhere?", "boolean", "", false},
        {"Discord name", "text", "", false}}},
      {"Builder", "A portfolio of at least three finished builds.", true,
       {{"Link to your portfolio", "text", "", true}, {"Which styles do you build?", "long", "", false}}},
      {"Developer", "Java and the Paper API; we have no opening right now.", false,
       {{"GitHub profile", "text", "", true}}},
  };
  // Filled in the order of the positions array, so position_seqs[i] is the row key of
  // positions[i].
  std::vector<std::int64_t> position_seqs;
  // Every position and every question draws a uuid from the shared random sequence, so inserting
  // one in the middle changes the ids of all that follow it.
  for (const auto& position : positions) {
    seed.db
        .query("INSERT INTO recruitment_positions (id, title, description, open, updated_at) VALUES (?, ?, ?, ?, ?)",
               seed.random.uuid(), position.title, position.description, position.open ? 1 : 0,
               seed.now_ms - 30 * seed_day)
        .run();
    // Taken straight after the position's own insert, before the question inserts below move the
    // last id on.
    position_seqs.push_back(seed.db.last_insert_id());
    // Places count from 0 within each position, and the answers further down use the same
    // numbering.
    for (std::size_t place = 0; place < position.questions.size(); ++place) {
      const auto& question = position.questions[place];
      seed.db
          .query("INSERT INTO recruitment_questions (position_seq, place, id, label, kind, required, options) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 position_seqs.back(), static_cast<std::int64_t>(place), seed.random.uuid(), question.label,
                 question.kind, question.required ? 1 : 0, question.options)
          .run();
    }
  }

  const ApplicationSeed applications[] = {
      {0, "Kestrel_99", "Submitted", 0, 1, {"I help new players in chat every day.", "17", "BedWars", "", ""}, {}, {}},
      {0, "mossy_tiles", "Under review", 3, 4, {"To keep BedWars fair.", "19", "BedWars", "yes", "mossy#2207"},
       {"Active every evening, no punishments."}, {}},
      {1, "BlockSmith", "Interview", 4, 6, {"https://example.net/portfolio/blocksmith", ""}, {},
       {{"moderator", "Could you join a call on Friday at 18:00 UTC?"}, {"BlockSmith", "Yes, Friday works for me."}}},
      {0, "quietfox", "Decision pending", 2, 9, {"Friends on the team asked me.", "16", "Survival", "no", ""},
       {"Young but mature in the interview.", "Ask the senior moderators."}, {}},
      {1, "arch_ivy", "Accepted", 5, 14, {"https://example.net/portfolio/ivy", "Medieval and steampunk."}, {},
       {{"admin", "Welcome to the build team!"}}},
      {2, "nullpointer", "Rejected", 1, 21, {""}, {"No code to look at."}, {}},
  };
  // Incremented before use, so the first application is APP-1042 and the sixth APP-1047.
  int number = 1041;
  for (const auto& application : applications) {
    const auto& position = positions[application.position];
    const std::int64_t submitted = seed.now_ms - application.days_ago * seed_day;
    seed.db
        .query("INSERT INTO recruitment_applications (id, position_seq, player, status, rating, submitted_at) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               "APP-" + std::to_string(++number), position_seqs[application.position], application.player,
               application.status, application.rating, submitted)
        .run();
    const auto seq = seed.db.last_insert_id();
    // An empty answer still gets its row, with an empty value. The question's label is written
    // into the row as well, so an answer can be shown without looking up the question.
    for (std::size_t place = 0; place < application.answers.size(); ++place) {
      seed.db
          .query("INSERT INTO recruitment_answers (application_seq, place, label, value) VALUES (?, ?, ?, ?)", seq,
                 static_cast<std::int64_t>(place), position.questions[place].label, application.answers[place])
          .run();
    }
    // All entries of an application are dated one day after it was submitted: one sent 4 days ago
    // has its entries 3 days ago. An application with entries therefore needs days_ago of at least
    // 1, or they would lie in the future.
    const auto add = [&](std::string_view kind, std::string_view author, const std::string& text) {
      seed.db
          .query("INSERT INTO recruitment_entries (application_seq, kind, author, text, created_at) "
                 "VALUES (?, ?, ?, ?, ?)",
                 seq, kind, author, text, submitted + seed_day)
          .run();
    };
    // An application still in its first status has no change to record. The others get a single
    // step straight from Submitted to where they stand now, with the same time in the line as in
    // the row.
    if (std::string_view(application.status) != "Submitted") {
      add("audit", "admin",
          history_line(submitted + seed_day, "admin", "changed the status from Submitted to " + std::string(application.status)));
    }
    // Audit line, notes and messages share one created_at, so only the order of these inserts
    // tells which came first; a conversation has to be listed in the order it was spoken.
    for (const auto note : application.notes) add("note", "admin", std::string(note));
    for (const auto& [author, text] : application.messages) add("message", author, std::string(text));
  }
}

}  // namespace tessaron
