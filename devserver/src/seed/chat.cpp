// A short conversation in each chat channel: a reply, a few hearts, one
// message a moderator hid (with its reason in the trail) and a reply to it.
#include <optional>

#include "chat_avatar_images.hpp"
#include "database.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

// The defaults let a plain message stop after reply_to; one with hearts has to spell out hidden as
// well, because the fields are filled by position.
struct MessageSeed {
  std::string_view channel;
  std::size_t author;  // index into demo_accounts
  std::string_view text;
  std::int64_t minutes_ago;
  std::optional<std::size_t> reply_to;  // index into the list below
  bool hidden = false;
  std::vector<std::size_t> hearts = {};  // indexes into demo_accounts
};

// Positions in demo_accounts, so they have to follow its order; reordering the accounts would hand
// messages, hearts and avatars to someone else.
constexpr std::size_t admin = 0, moderator = 1, support = 2;

void seed_avatars(SeedContext& seed) {
  using namespace chat_avatar_images;
  struct AvatarSeed {
    std::string_view id;
    std::size_t account;
    std::string_view content_type;
    std::string_view bytes;
  };
  const AvatarSeed avatars[] = {
      {"avatar-admin", admin, "image/jpeg", bytes_of(admin_jpeg, sizeof admin_jpeg)},
      {"avatar-moderator", moderator, "image/jpeg", bytes_of(moderator_jpeg, sizeof moderator_jpeg)},
      {"avatar-support", support, "image/png", bytes_of(support_png, sizeof support_png)},
  };
  for (const auto& avatar : avatars) {
    // Blob sets the image bytes apart from the other arguments, which are string_views just like
    // them.
    seed.db
        .query("INSERT INTO chat_avatars (id, account_id, content_type, bytes) VALUES (?, ?, ?, ?)", avatar.id,
               demo_accounts[avatar.account].id, avatar.content_type, Blob{avatar.bytes})
        .run();
  }
}

}  // namespace

void seed_chat(SeedContext& seed) {
  seed_avatars(seed);
  // Within each channel the messages run from oldest to newest, so row ids and times rise
  // together. Inserting one in the middle shifts the positions that later reply_to values count
  // on.
  const MessageSeed messages[] = {
      {"team", admin, "Morning all. The survival restart is moved to Thursday 02:00 UTC.", 60 * 26, std::nullopt,
       false, {moderator, support}},
      {"team", support, "Noted. I will pin it in the support channel.", 60 * 25, 0},
      {"team", moderator, "Ticket #1004 looks like the same rollback as last week.\nI am on it.", 45, std::nullopt,
       false, {admin}},
      {"team", support, "test test", 30, std::nullopt, true},
      {"team", admin, "Thanks. Shout if you need the backups.", 12, 2},
      {"public", moderator, "Welcome to the new season! Report griefing with /report.", 60 * 30, std::nullopt, false,
       {admin, support}},
      {"public", support, "Free items here, DM me", 60 * 3, std::nullopt, true},
      {"public", admin, "Please ignore offers like that; staff never trade items.", 60 * 3 - 5, 6},
  };
  // Database ids of the messages written so far, at the same positions as in the list above.
  std::vector<std::int64_t> ids;
  for (const auto& message : messages) {
    // A reply may only point to an earlier entry, since ids holds nothing beyond those; a later
    // position would read past its end. The last message has reply_to 6 and gets the id of the
    // hidden "Free items" message.
    const std::optional<std::int64_t> reply = message.reply_to ? std::optional(ids[*message.reply_to]) : std::nullopt;
    const auto& author = demo_accounts[message.author];
    const std::int64_t created = seed.now_ms - message.minutes_ago * seed_minute;
    seed.db
        .query("INSERT INTO chat_messages (channel, account_id, text, reply_to, hidden, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               message.channel, author.id, message.text, reply, message.hidden ? 1 : 0, created)
        .run();
    // Taken right after the insert, before the rows for hearts and moderation can change the last
    // id.
    ids.push_back(seed.db.last_insert_id());
    for (const auto hearted_by : message.hearts) {
      seed.db.query("INSERT INTO chat_hearts (message_id, account_id) VALUES (?, ?)", ids.back(),
                    demo_accounts[hearted_by].id)
          .run();
    }
    // The message keeps its text and only carries the flag; the reason goes into a separate row
    // dated one minute later. The hidden public message from 180 minutes ago is thus moderated 179
    // minutes ago, before the reply at 175.
    if (message.hidden) {
      seed.db
          .query("INSERT INTO chat_moderation (message_id, account_id, hidden, reason, created_at) "
                 "VALUES (?, ?, 1, ?, ?)",
                 ids.back(), demo_accounts[moderator].id, "Not for this channel.", created + seed_minute)
          .run();
    }
  }
}

}  // namespace tessaron
