#include "test_control.hpp"

#include "router.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {

void TestControl::add_fault(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void TestControl::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> TestControl::take_fault(http::verb method, std::string_view rest_path) {
  if (method == http::verb::options) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->path != rest_path || (it->method && *it->method != method)) continue;
    Fault taken = *it;
    if (--it->remaining <= 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

void TestControl::log(LoggedRequest entry) {
  std::lock_guard lock(mutex_);
  if (log_.size() == log_capacity) log_.pop_front();
  log_.push_back(std::move(entry));
}

std::vector<LoggedRequest> TestControl::requests(std::int64_t since_ms) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedRequest> selected;
  for (const auto& entry : log_) {
    if (entry.time_ms >= since_ms) selected.push_back(entry);
  }
  return selected;
}

void TestControl::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

namespace {

std::string rest_path_of(std::string path) {
  constexpr std::string_view base = "/api/v1";
  if (path.rfind(base, 0) == 0) path = path.substr(base.size());
  return path;
}

// The value as a whole number from `min` to `max`, or nothing. Read as a
// whole 64-bit value, so that a huge number is refused, not wrapped.
std::optional<std::int64_t> whole_number(const json& value, std::int64_t min, std::int64_t max) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(number) < min) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < min || number > max) return std::nullopt;
  return number;
}

// How far one call may move the clock: a hundred years.
constexpr std::int64_t max_clock_advance_ms = 100LL * 366 * 24 * 3'600'000;

Fault parse_fault(const json& body) {
  Fault fault;
  const auto path = body.value("path", json());
  if (!path.is_string() || path.get<std::string>().empty() || path.get<std::string>().front() != '/') {
    bad_request("A fault needs a path that begins with \"/\", for example \"/health\".");
  }
  fault.path = rest_path_of(path.get<std::string>());
  if (const auto method = body.value("method", json()); !method.is_null()) {
    if (!method.is_string()) bad_request("method must be GET, POST or DELETE.");
    const auto verb = http::string_to_verb(method.get<std::string>());
    if (verb != http::verb::get && verb != http::verb::post && verb != http::verb::delete_) {
      bad_request("method must be GET, POST or DELETE.");
    }
    fault.method = verb;
  }
  const auto mode_value = body.value("mode", json("status"));
  const std::string mode = mode_value.is_string() ? mode_value.get<std::string>() : "";
  if (mode == "status") {
    fault.kind = Fault::Kind::status;
    const auto status = whole_number(body.value("status", json(500)), 200, 599);
    if (!status) bad_request("status must be a whole number from 200 to 599.");
    fault.status = static_cast<unsigned>(*status);
  } else if (mode == "hang") {
    fault.kind = Fault::Kind::hang;
    const auto delay = whole_number(body.value("delayMs", json(60'000)), 0, 600'000);
    if (!delay) bad_request("delayMs must be a whole number from 0 to 600000.");
    fault.delay_ms = *delay;
  } else if (mode == "bad-json") {
    fault.kind = Fault::Kind::bad_json;
  } else {
    bad_request("mode must be status, hang or bad-json.");
  }
  const auto count = whole_number(body.value("count", json(1)), 1, 100'000);
  if (!count) bad_request("count must be a whole number from 1 to 100000.");
  fault.remaining = static_cast<int>(*count);
  return fault;
}

json request_entry(const LoggedRequest& entry) {
  json item = {{"time", iso_time(entry.time_ms)}, {"timeMs", entry.time_ms}, {"method", entry.method},
               {"path", entry.path},              {"query", entry.query},     {"status", entry.status}};
  item["origin"] = entry.origin ? json(*entry.origin) : json(nullptr);
  return item;
}

}  // namespace

void register_test_control_routes(Router& router) {
  const auto open = Require::open();
  router.add({http::verb::post, "/reset", open, [](RequestContext& ctx) {
                ctx.services.resets.reset_all();
                return ApiResponse::no_content();
              }});
  router.add({http::verb::post, "/faults", open, [](RequestContext& ctx) {
                ctx.services.test_control.add_fault(parse_fault(ctx.body()));
                return ApiResponse::no_content();
              }});
  router.add({http::verb::delete_, "/faults", open, [](RequestContext& ctx) {
                ctx.services.test_control.clear_faults();
                return ApiResponse::no_content();
              }});
  router.add({http::verb::post, "/websockets/drop", open, [](RequestContext& ctx) {
                const auto count = ctx.services.hub.size();
                ctx.services.hub.close_all(boost::beast::websocket::close_code::going_away);
                return ApiResponse::of({{"dropped", count}});
              }});
  router.add({http::verb::get, "/websockets", open, [](RequestContext& ctx) {
                return ApiResponse::of({{"open", ctx.services.hub.size()}});
              }});
  router.add({http::verb::get, "/clock", open, [](RequestContext& ctx) {
                const auto now = ctx.services.clock.now_ms();
                return ApiResponse::of(
                    {{"now", iso_time(now)}, {"nowMs", now}, {"offsetMs", ctx.services.clock.offset_ms()}});
              }});
  router.add({http::verb::post, "/clock", open, [](RequestContext& ctx) {
                const auto advance = whole_number(ctx.body().value("advanceMs", json()), 0, max_clock_advance_ms);
                if (!advance) {
                  bad_request("advanceMs must be a whole number of milliseconds from 0 to " +
                              std::to_string(max_clock_advance_ms) + ".");
                }
                ctx.services.clock.advance(*advance);
                const auto now = ctx.services.clock.now_ms();
                return ApiResponse::of(
                    {{"now", iso_time(now)}, {"nowMs", now}, {"offsetMs", ctx.services.clock.offset_ms()}});
              }});
  router.add({http::verb::get, "/requests", open, [](RequestContext& ctx) {
                std::int64_t since = 0;
                if (auto text = ctx.query("since")) {
                  try {
                    since = std::stoll(*text);
                  } catch (const std::exception&) {
                    bad_request("since must be milliseconds since 1970-01-01 UTC.");
                  }
                }
                json entries = json::array();
                for (const auto& entry : ctx.services.test_control.requests(since)) entries.push_back(request_entry(entry));
                return ApiResponse::of({{"requests", std::move(entries)}});
              }});
  router.add({http::verb::delete_, "/requests", open, [](RequestContext& ctx) {
                ctx.services.test_control.clear_log();
                return ApiResponse::no_content();
              }});
  router.add({http::verb::get, "/sessions", open, [](RequestContext& ctx) {
                const auto username = ctx.query("username");
                if (!username) bad_request("Name the account: ?username=...");
                json sessions = json::array();
                auto rows = ctx.services.db.query(
                    "SELECT s.id, s.device_name, s.created_at, s.revoked_at, s.expires_at FROM sessions s "
                    "JOIN accounts a ON a.id = s.account_id WHERE a.username = ? ORDER BY s.created_at",
                    *username);
                while (rows.next()) {
                  json item = {{"id", rows.text(0)},
                               {"device_name", rows.text(1)},
                               {"created_at", iso_time(rows.integer(2))},
                               {"revoked", !rows.is_null(3)},
                               {"expires_at", iso_time(rows.integer(4))}};
                  sessions.push_back(std::move(item));
                }
                return ApiResponse::of({{"sessions", std::move(sessions)}});
              }});
  router.add({http::verb::post, "/game-server", open, [](RequestContext& ctx) {
                const auto state = ctx.body().value("state", json());
                if (!state.is_null() && !state.is_string()) bad_request("state must be a text or null.");
                ctx.services.game_server.force_state(state.is_null() ? std::nullopt
                                                                     : std::optional(state.get<std::string>()));
                return ApiResponse::no_content();
              }});
}

}  // namespace tessaron
