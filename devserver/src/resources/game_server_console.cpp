// /staff/game/servers/:key/console: the console output of an instance's
// process in windows of whole lines at byte positions, and the commands sent
// to its standard input with what became of them.
#include <charconv>

#include "body.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

// The most output one answer carries, 65536 bytes, whichever way the window is asked for.
constexpr std::size_t window_bytes = 64 * 1024;
constexpr std::size_t command_characters = 250;

// Accepts digits only, up to the largest 64-bit value. `from_chars` takes no sign or leading space
// and reports overflow as an error; comparing `end` with the end of the text refuses trailing
// characters, so "12a" fails although 12 was read.
std::uint64_t position_of(const std::string& text) {
  std::uint64_t position = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    bad_request("A console position is a whole number.");
  }
  return position;
}

json window_answer(const GameInstance& instance, const OutputWindow& window) {
  return {{"stream", instance.stream()},
          {"start", window.start},
          {"end", window.end},
          {"oldest", instance.output().oldest()},
          {"output", window.text},
          {"connected", instance.has_process()},
          {"canSend", instance.can_send()}};
}

// A read carries no query (the latest output), or `stream` with `after` or `before`.
// A stream other than the instance's gets the latest output after, and nothing before.
json console_window(const GameInstance& instance, const RequestContext& ctx) {
  // An instance without a stream answers in the same shape with a null stream. This comes before
  // the query is examined, so even a malformed position gets this answer and no refusal.
  if (instance.stream().empty()) {
    return {{"stream", nullptr}, {"start", 0},       {"end", 0},          {"oldest", 0},
            {"output", ""},      {"connected", false}, {"canSend", false}};
  }
  const auto& output = instance.output();
  const auto stream = ctx.query("stream");
  const auto after = ctx.query("after");
  const auto before = ctx.query("before");
  if (after && before) bad_request("Ask for output after or before a position, not both.");
  if ((after || before) && !stream) bad_request("A console position needs its stream.");
  // Positions count only within one stream. If a page asks for output after 5000 of a stream the
  // instance has since replaced, 5000 means nothing in the new one, so the position must not be
  // used.
  const bool same_stream = stream && *stream == instance.stream();
  if (before) {
    const auto position = position_of(*before);
    // For another stream the window is empty, with start and end both at the current end of the
    // output. The position is still parsed first, so a malformed one is refused either way.
    return window_answer(instance, same_stream ? output.before(position, window_bytes)
                                               : OutputWindow{output.end(), output.end(), {}});
  }
  if (after) {
    const auto position = position_of(*after);
    return window_answer(instance, same_stream ? output.after(position, window_bytes) : output.latest(window_bytes));
  }
  return window_answer(instance, output.latest(window_bytes));
}

// Trimming serves only the test for an empty command; the text is returned as sent, with its outer
// spaces.
std::string command_of(const json& body) {
  const auto command = body.find("command");
  if (command == body.end() || !command->is_string() || trimmed(command->get<std::string>()).empty()) {
    bad_request("Enter a command.");
  }
  const auto text = command->get<std::string>();
  // The process reads its input by lines, so a break inside the text would turn one request into
  // several commands.
  if (text.find_first_of("\r\n") != std::string::npos) bad_request("A command is one line.");
  if (character_count(text) > command_characters) bad_request("A command may have at most 250 characters.");
  return text;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point to a
// new status; the last return covers values outside the enumeration.
std::string_view status_name(ConsoleCommands::Status status) {
  switch (status) {
    case ConsoleCommands::Status::pending: return "pending";
    case ConsoleCommands::Status::sent: return "sent";
    case ConsoleCommands::Status::failed: return "failed";
  }
  return "failed";
}

}  // namespace

void register_game_server_console(Router& router) {
  const auto read = Require::staff(permission::logs_read);
  const auto manage = Require::staff(permission::servers_manage);
  router.add({http::verb::get, "/staff/game/servers/:key/console", read, [](RequestContext& ctx) {
                return ApiResponse::of(console_window(ctx.services.instances.get(ctx.param("key")), ctx));
              }});
  router.add({http::verb::post, "/staff/game/servers/:key/console/commands", manage, [](RequestContext& ctx) {
                auto& instance = ctx.services.instances.get(ctx.param("key"));
                const auto command = command_of(ctx.body());
                // An empty result means the command was not taken. An id means only that it was
                // accepted, hence "pending" and 202; the caller learns its fate by asking the
                // route below with that id.
                const auto id = instance.send_command(command);
                if (!id) conflict("The server does not take commands now.");
                return ApiResponse::of({{"id", *id}, {"status", "pending"}}, http::status::accepted);
              }});
  router.add({http::verb::get, "/staff/game/servers/:key/console/commands/:id", manage, [](RequestContext& ctx) {
                auto& instance = ctx.services.instances.get(ctx.param("key"));
                const auto status = instance.commands().status(ctx.param("id"), ConsoleCommands::Clock::now());
                if (!status) not_found("No such command.");
                return ApiResponse::of({{"id", ctx.param("id")}, {"status", status_name(*status)}});
              }});
}

}  // namespace tessaron
