#include "test_control.hpp"

#include <array>

#include "body.hpp"
#include "router.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {

namespace {

// What one entry holds, roughly: its texts and its own size.
std::size_t size_of(const LoggedRequest& entry) {
  return sizeof entry + entry.method.size() + entry.path.size() + entry.query.size() +
         (entry.origin ? entry.origin->size() : 0);
}

}  // namespace

TestControl::TestControl(std::size_t log_entries, std::size_t log_bytes)
    : log_entries_(log_entries), log_bytes_(log_bytes) {}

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
  logged_bytes_ += size_of(entry);
  log_.push_back(std::move(entry));
  while (!log_.empty() && (log_.size() > log_entries_ || logged_bytes_ > log_bytes_)) {
    logged_bytes_ -= size_of(log_.front());
    log_.pop_front();
  }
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
  logged_bytes_ = 0;
}

namespace {

std::string rest_path_of(std::string path) {
  constexpr std::string_view base = "/api/v1";
  if (path.rfind(base, 0) == 0) path = path.substr(base.size());
  return path;
}

// How far one call may move the clock: a hundred years.
constexpr std::int64_t max_clock_advance_ms = 100LL * 366 * 24 * 3'600'000;

constexpr std::array<std::string_view, 3> fault_methods = {"GET", "POST", "DELETE"};
constexpr std::array<std::string_view, 4> fault_modes = {"status", "hang", "bad-json", "answer"};

constexpr std::string_view fault_path_missing = "A fault needs a path that begins with \"/\", for example \"/health\".";

Fault parse_fault(const json& sent) {
  const BodyReader body(sent);
  Fault fault;
  const auto path = body.text({"path", 2000, fault_path_missing});
  if (path.front() != '/') bad_request(std::string(fault_path_missing));
  fault.path = rest_path_of(path);
  if (const auto method = body.optional_one_of("method", fault_methods)) fault.method = http::string_to_verb(*method);
  const auto mode = body.optional_one_of("mode", fault_modes).value_or("status");
  if (mode == "status") {
    fault.kind = Fault::Kind::status;
    fault.status = static_cast<unsigned>(body.optional_whole_number("status", 200, 599).value_or(500));
  } else if (mode == "hang") {
    fault.kind = Fault::Kind::hang;
    fault.delay_ms = body.optional_whole_number("delayMs", 0, 600'000).value_or(60'000);
  } else if (mode == "answer") {
    fault.kind = Fault::Kind::answer;
    const auto answer = sent.find("body");
    if (answer == sent.end() || !answer->is_object()) bad_request("An answer fault needs its body, a JSON object.");
    fault.answer = *answer;
  } else {
    fault.kind = Fault::Kind::bad_json;
  }
  fault.remaining = static_cast<int>(body.optional_whole_number("count", 1, 100'000).value_or(1));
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
                const auto advance = BodyReader(ctx.body()).whole_number("advanceMs", 0, max_clock_advance_ms);
                ctx.services.clock.advance(advance);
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
                ctx.services.instances.force_network_state(BodyReader(ctx.body()).optional_text({"state", 100}));
                return ApiResponse::no_content();
              }});
  // The simulator's own controls, through its Bridge: a burst of lines, or a crash.
  router.add({http::verb::post, "/game-servers/:key", open,
              [](RequestContext& ctx) {
                const auto lines = BodyReader(ctx.body()).whole_number("lines", 1, 1'000'000);
                if (!ctx.services.instances.get(ctx.param("key")).send_bridge("burst " + std::to_string(lines))) {
                  conflict("The server is not running.");
                }
                return ApiResponse::no_content();
              },
              "burst"});
  router.add({http::verb::post, "/game-servers/:key", open,
              [](RequestContext& ctx) {
                if (!ctx.services.instances.get(ctx.param("key")).send_bridge("crash")) {
                  conflict("The server is not running.");
                }
                return ApiResponse::no_content();
              },
              "crash"});
  router.add({http::verb::post, "/game-servers/:key", open,
              [](RequestContext& ctx) {
                ctx.services.instances.get(ctx.param("key")).slow_start_ms =
                    static_cast<int>(BodyReader(ctx.body()).whole_number("ms", 0, 60'000));
                return ApiResponse::no_content();
              },
              "slow-start"});
}

}  // namespace tessaron
