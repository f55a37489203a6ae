// The staff chat on the shared "/communication" resource: a channel's history
// (GET ?channel=), the actions "send", "heart" and "moderate", and the
// writers' avatars as image bytes. Every change is announced on the
// WebSocket hub as one frame {"type":"change","resource":"communication","channel"}.
#include <algorithm>
#include <array>

#include "body.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

// Serves as the list of accepted names for the history query and for the actions alike.
constexpr std::array<std::string_view, 2> channels = {"team", "public"};
constexpr int history_limit = 200;
// The console counts a message's length in UTF-16 code units, as its field does.
constexpr std::size_t text_limit = 500;

constexpr TextField message_text{"text", text_limit, "Write a message first.",
                                 "A message holds at most 500 characters."};
constexpr TextField moderation_reason{"text", text_limit, "Give a reason for hiding or restoring the message.",
                                      "A moderation reason holds at most 500 characters."};

// UTF-16 code units of valid UTF-8: one per code point, two for those beyond
// the first plane, whose UTF-8 form starts with a byte from 0xF0.
std::size_t utf16_units(std::string_view text) {
  // A character of four UTF-8 bytes is one code point and has one byte from 0xF0 up, so it counts
  // 1 + 1 = 2; a two-byte letter counts 1.
  return character_count(text) +
         static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) >= 0xF0;
         }));
}

// Measures the text again in UTF-16 units: 300 characters beyond the first plane make 600 units
// and are refused. The field must carry a too_long sentence, as it is the refusal sent here.
std::string read_text(const BodyReader& body, const TextField& field) {
  auto text = body.text(field);
  if (utf16_units(text) > field.max_characters) bad_request(std::string(field.too_long));
  return text;
}

// There is no default: an absent flag, null, 0 and the string "true" are all refused.
bool flag_of(const json& body, std::string_view name, std::string_view refusal) {
  const auto found = body.find(name);
  if (found == body.end() || !found->is_boolean()) bad_request(std::string(refusal));
  return found->get<bool>();
}

struct StoredMessage {
  std::int64_t id;
  bool hidden;
};

// The message of the channel, or 404 when there is none, or it is hidden
// and the caller is not to see hidden ones.
StoredMessage message_in(RequestContext& ctx, const std::string& channel, std::int64_t id, bool hidden_counts) {
  auto rows = ctx.services.db.query("SELECT hidden FROM chat_messages WHERE id = ? AND channel = ?", id, channel);
  // A hidden message and a missing one get the same answer, so the caller cannot tell that
  // something was hidden. An id from the other channel counts as missing.
  if (!rows.next() || (rows.integer(0) != 0 && !hidden_counts)) {
    not_found("That message is no longer available.");
  }
  return {id, rows.integer(0) != 0};
}

// The frame names the channel and carries no message, so clients have to fetch the history again.
// Call it once the change is stored, or they may read the old state.
void announce(RequestContext& ctx, const std::string& channel) {
  ctx.services.hub.signal_change("communication", {{"channel", channel}});
}

ApiResponse history(RequestContext& ctx) {
  // A missing channel becomes an empty text, which is not in the list and is refused like an
  // unknown one.
  const auto channel = ctx.query("channel").value_or("");
  if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
    bad_request("The channel must be team or public.");
  }
  const auto& caller = ctx.caller();
  // Bound into the query as 1 or 0: with 1 the condition on hidden messages is met by every row,
  // with 0 by visible ones alone.
  const bool moderate = caller.can(permission::chat_moderate);
  // Members who may not moderate do not see hidden messages at all; a reply
  // to a hidden or missing message shows that its original is unavailable.
  auto rows = ctx.services.db.query(
      "SELECT m.id, m.created_at, a.username, av.id, m.text, m.account_id = ?, m.hidden, "
      "  EXISTS (SELECT 1 FROM chat_hearts h WHERE h.message_id = m.id AND h.account_id = ?), "
      "  (SELECT count(*) FROM chat_hearts h WHERE h.message_id = m.id), "
      "  m.reply_to, r.id, ra.username, r.text "
      "FROM chat_messages m JOIN accounts a ON a.id = m.account_id "
      "LEFT JOIN chat_avatars av ON av.account_id = m.account_id "
      "LEFT JOIN chat_messages r ON r.id = m.reply_to AND r.channel = m.channel AND r.hidden = 0 "
      "LEFT JOIN accounts ra ON ra.id = r.account_id "
      "WHERE m.channel = ? AND (? OR m.hidden = 0) "
      "ORDER BY m.created_at DESC, m.id DESC LIMIT ?",
      caller.account_id, caller.account_id, channel, moderate ? 1 : 0, history_limit);
  json list = json::array();
  while (rows.next()) {
    json message = {{"id", std::to_string(rows.integer(0))},
                    {"time", iso_time(rows.integer(1))},
                    {"author", rows.text(2)},
                    {"text", rows.text(4)},
                    {"own", rows.integer(5) != 0},
                    {"hidden", rows.integer(6) != 0},
                    {"hearted", rows.integer(7) != 0},
                    {"hearts", rows.integer(8)}};
    // Left out when the writer has no avatar, rather than sent as null.
    if (!rows.is_null(3)) message["avatarId"] = rows.text(3);
    // Column 9 is the stored reply_to and column 10 the original found by the join. A reply to
    // message 7 after 7 was hidden has 7 in the first and null in the second, so it is marked
    // unavailable, for moderators too.
    if (!rows.is_null(10)) {
      message["reply"] = {{"id", std::to_string(rows.integer(10))}, {"author", rows.text(11)}, {"text", rows.text(12)}};
    } else if (!rows.is_null(9)) {
      message["replyUnavailable"] = true;
    }
    list.push_back(std::move(message));
  }
  // The query takes the newest messages first so that the limit drops the oldest, and this puts
  // them back in reading order: of 250 messages the last 200 are sent, oldest first.
  std::reverse(list.begin(), list.end());
  // The list is sent under the channel's own name as its key; the two flags tell the client which
  // controls the caller may use.
  return ApiResponse::of({{channel, list}, {"moderate", moderate}, {"interactions", caller.can(permission::chat_write)}});
}

ApiResponse send(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto channel = body.one_of("channel", channels);
  const auto text = read_text(body, message_text);
  std::optional<std::int64_t> reply_to;
  // A null replyTo means the same as none. Otherwise the original must be a visible message of the
  // same channel, which keeps moderators as well from replying to a hidden one.
  if (const auto found = ctx.body().find("replyTo"); found != ctx.body().end() && !found->is_null()) {
    reply_to = message_in(ctx, channel, body.id("replyTo"), false).id;
  }
  ctx.services.db
      .query("INSERT INTO chat_messages (channel, account_id, text, reply_to, created_at) VALUES (?, ?, ?, ?, ?)",
             channel, ctx.caller().account_id, text, reply_to, ctx.services.clock.now_ms())
      .run();
  // Read directly after the insert, before another one can change it.
  const auto id = ctx.services.db.last_insert_id();
  announce(ctx, channel);
  return ApiResponse::of({{"id", std::to_string(id)}}, http::status::created);
}

// The client states the wanted condition instead of toggling, so a request sent twice ends in the
// same state.
ApiResponse heart(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto channel = body.one_of("channel", channels);
  const auto message = message_in(ctx, channel, body.id("id"), false);
  const bool active = flag_of(ctx.body(), "active", "Say with active (true or false) whether to put the heart on.");
  if (active) {
    // OR IGNORE lets a second heart by the same account pass without an error where the table
    // keeps the pair unique.
    ctx.services.db
        .query("INSERT OR IGNORE INTO chat_hearts (message_id, account_id) VALUES (?, ?)", message.id,
               ctx.caller().account_id)
        .run();
  } else {
    ctx.services.db
        .query("DELETE FROM chat_hearts WHERE message_id = ? AND account_id = ?", message.id, ctx.caller().account_id)
        .run();
  }
  // Sent even when the heart already was as asked.
  announce(ctx, channel);
  return ApiResponse::no_content();
}

ApiResponse moderate(RequestContext& ctx) {
  const BodyReader body(ctx.body());
  const auto channel = body.one_of("channel", channels);
  // Hidden messages count here, since otherwise none could be found again to be restored.
  const auto message = message_in(ctx, channel, body.id("id"), true);
  const bool hidden = flag_of(ctx.body(), "hidden", "Say with hidden (true or false) whether to hide the message.");
  const auto reason = read_text(body, moderation_reason);
  // The flag and the record of who changed it and why are stored together or not at all. A record
  // is added even if the message already was in the requested state.
  Transaction transaction(ctx.services.db);
  ctx.services.db.query("UPDATE chat_messages SET hidden = ? WHERE id = ?", hidden ? 1 : 0, message.id).run();
  ctx.services.db
      .query("INSERT INTO chat_moderation (message_id, account_id, hidden, reason, created_at) VALUES (?, ?, ?, ?, ?)",
             message.id, ctx.caller().account_id, hidden ? 1 : 0, reason, ctx.services.clock.now_ms())
      .run();
  transaction.commit();
  // Comes after the commit, so that a client fetching on this signal finds the new state.
  announce(ctx, channel);
  return ApiResponse::no_content();
}

// Avatars are addressed by their own id, the avatarId of the history, not by the account's.
ApiResponse avatar(RequestContext& ctx) {
  auto rows = ctx.services.db.query("SELECT content_type, bytes FROM chat_avatars WHERE id = ?", ctx.param("id"));
  if (!rows.next()) not_found("There is no such avatar.");
  return ApiResponse::of_bytes(rows.blob(1), rows.text(0));
}

// The three actions share method and path, so the action name set here is what separates their
// routes, and each brings its own permission.
Route action(std::string_view name, std::string_view permission, Handler handler) {
  Route route{http::verb::post, "/communication", Require::staff(permission), std::move(handler)};
  route.action = name;
  return route;
}

}  // namespace

void register_chat(Router& router) {
  Route read{http::verb::get, "/communication", Require::staff(permission::chat_read), history};
  // Ties this GET route to requests that carry the channel parameter, as the path is shared.
  read.query_flag = "channel";
  router.add(std::move(read));
  router.add(action("send", permission::chat_write, send));
  router.add(action("heart", permission::chat_write, heart));
  router.add(action("moderate", permission::chat_moderate, moderate));
  router.add({http::verb::get, "/communication/avatar/:id", Require::staff(permission::chat_read), avatar});
}

}  // namespace tessaron
