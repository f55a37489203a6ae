/*
 * Lets tests disturb the server and look into it over HTTP. The route handlers turn JSON bodies
 * into faults, chaos settings or spared paths and store them in TestControl, whose take_fault and
 * down_for then decide the fate of a given call. Further routes move the simulated clock, close
 * WebSockets, list logged requests and sessions, and steer game-server instances. TestControl's
 * changing state is guarded by one mutex, which its methods take themselves; it is not recursive,
 * so none of them may call another that locks.
 */
#include "test_control.hpp"

#include <algorithm>
#include <array>

#include "body.hpp"
#include "router.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

// Whole paths are compared: sparing "/health" does not spare "/health/db".
bool contains(const std::vector<std::string>& paths, std::string_view path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

}  // namespace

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

// Ends the chaos and the outage as well as the single faults; the request log stays. The random
// engine needs no reset, because start_chaos seeds it.
void TestControl::clear_faults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  chaos_ = {};
  chaos_counts_ = {};
  down_ = false;
  down_spared_.clear();
}

// Queued faults come first, in the order they were added, and only a call that matches none of
// them can meet the chaos. The result is a copy, so the caller can act on it, even wait out a long
// delay, without holding the lock.
std::optional<Fault> TestControl::take_fault(http::verb method, std::string_view rest_path) {
  if (method == http::verb::options) return std::nullopt;
  std::lock_guard lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->path != rest_path || (it->method && *it->method != method)) continue;
    Fault taken = *it;
    // A fault with a count of 3 serves three matching calls and is erased with the third. The copy
    // is taken before, since erasing invalidates the iterator.
    if (--it->remaining <= 0) faults_.erase(it);
    return taken;
  }
  // Returns before counting and drawing, so spared calls neither appear in the counts nor shift
  // the random sequence for the others.
  if (chaos_.percent == 0 || contains(chaos_.spared, rest_path)) return std::nullopt;
  ++chaos_counts_.calls;
  // The draw is 0 to 99: at 25 percent, 0 to 24 fail and 25 to 99 pass, so 0 would never fail a
  // call and 100 fails each one.
  if (std::uniform_int_distribution<int>(0, 99)(chaos_random_) >= chaos_.percent) return std::nullopt;
  // Every way a call can fail, equally often; the failing statuses among them in turn.
  static constexpr std::array<unsigned, 3> statuses = {500, 502, 503};
  Fault drawn;
  drawn.path = rest_path;
  drawn.delay_ms = chaos_.delay_ms;
  switch (std::uniform_int_distribution<int>(0, 3)(chaos_random_)) {
    case 0:
      drawn.kind = Fault::Kind::status;
      // The counter is used before it grows, so the first failure of this kind gets 500, then 502,
      // 503 and 500 again.
      drawn.status = statuses[static_cast<std::size_t>(chaos_counts_.status++ % statuses.size())];
      break;
    case 1:
      drawn.kind = Fault::Kind::hang;
      ++chaos_counts_.hang;
      break;
    case 2:
      drawn.kind = Fault::Kind::bad_json;
      ++chaos_counts_.bad_json;
      break;
    default:
      drawn.kind = Fault::Kind::drop;
      ++chaos_counts_.drop;
  }
  return drawn;
}

// Seeding and zeroing the counts together makes a run start from a known point: the same seed with
// the same order of drawn calls gives the same failures.
void TestControl::start_chaos(Chaos chaos) {
  std::lock_guard lock(mutex_);
  chaos_ = chaos;
  chaos_counts_ = {};
  chaos_random_.seed(chaos.seed);
}

Chaos TestControl::chaos() const {
  std::lock_guard lock(mutex_);
  return chaos_;
}

ChaosCounts TestControl::chaos_counts() const {
  std::lock_guard lock(mutex_);
  return chaos_counts_;
}

// A second call replaces the spared list instead of adding to it.
void TestControl::go_down(std::vector<std::string> spared) {
  std::lock_guard lock(mutex_);
  down_ = true;
  down_spared_ = std::move(spared);
}

// Ends only the outage; queued faults and running chaos stay in force.
void TestControl::come_up() {
  std::lock_guard lock(mutex_);
  down_ = false;
  down_spared_.clear();
}

// Spared paths are stored without "/api/v1", so the path passed in must lack it too.
bool TestControl::down_for(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return down_ && !contains(down_spared_, path);
}

void TestControl::log(LoggedRequest entry) {
  std::lock_guard lock(mutex_);
  // Measured before the move below, which may leave the entry's texts empty.
  logged_bytes_ += size_of(entry);
  log_.push_back(std::move(entry));
  // Drops from the oldest end until both bounds hold. An entry is not changed while in the log, so
  // subtracting its size again keeps the sum exact. One entry larger than the byte bound empties
  // the whole log, itself included, which is why the loop checks for empty.
  while (!log_.empty() && (log_.size() > log_entries_ || logged_bytes_ > log_bytes_)) {
    logged_bytes_ -= size_of(log_.front());
    log_.pop_front();
  }
}

std::vector<LoggedRequest> TestControl::requests(std::int64_t since_ms) const {
  std::lock_guard lock(mutex_);
  std::vector<LoggedRequest> selected;
  for (const auto& entry : log_) {
    // The bound is inclusive: asking again with the last entry's timeMs returns that entry once
    // more.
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

// Lets tests name a path either way: "/api/v1/health" and "/health" both become "/health", the
// form that faults and spared lists are compared in.
std::string rest_path_of(std::string path) {
  constexpr std::string_view base = "/api/v1";
  if (path.rfind(base, 0) == 0) path = path.substr(base.size());
  return path;
}

// How far one call may move the clock: a hundred years.
constexpr std::int64_t max_clock_advance_ms = 100LL * 366 * 24 * 3'600'000;

constexpr std::array<std::string_view, 3> fault_methods = {"GET", "POST", "DELETE"};
constexpr std::array<std::string_view, 5> fault_modes = {"status", "hang", "bad-json", "answer", "drop"};

constexpr std::string_view fault_path_missing = "A fault needs a path that begins with \"/\", for example \"/health\".";

// Only the path is required: {"path": "/health"} alone fails the next call to it, whatever its
// method, with status 500. Each mode reads just the members it uses, and mode names left over at
// the end of the chain mean drop.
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
    // The dereference below relies on bad_request not returning.
    if (answer == sent.end() || !answer->is_object()) bad_request("An answer fault needs its body, a JSON object.");
    fault.answer = *answer;
  } else if (mode == "bad-json") {
    fault.kind = Fault::Kind::bad_json;
  } else {
    fault.kind = Fault::Kind::drop;
  }
  fault.remaining = static_cast<int>(body.optional_whole_number("count", 1, 100'000).value_or(1));
  return fault;
}

constexpr std::size_t max_spared_paths = 20;
constexpr std::string_view spare_refused = "spare must be a list of at most 20 paths that begin with \"/\".";

// The optional "spare" member: REST paths, each beginning with "/".
std::vector<std::string> spared_paths(const json& body) {
  std::vector<std::string> paths;
  const auto member = body.find("spare");
  if (member == body.end() || member->is_null()) return paths;
  // One bad element refuses the whole list, so a test never runs with only part of its paths
  // spared. A missing or null member is valid and spares nothing.
  if (!member->is_array() || member->size() > max_spared_paths) {
    bad_request(std::string(spare_refused));
  }
  for (const auto& path : *member) {
    if (!path.is_string() || path.get<std::string>().rfind('/', 0) != 0 || path.get<std::string>().size() > 2000) {
      bad_request(std::string(spare_refused));
    }
    paths.push_back(rest_path_of(path.get<std::string>()));
  }
  return paths;
}

Chaos parse_chaos(const json& request) {
  const BodyReader body(request);
  Chaos chaos;
  chaos.spared = spared_paths(request);
  chaos.percent = static_cast<int>(body.whole_number("percent", 0, 100));
  // Up to 2^53 a double holds each whole number exactly, so the seed survives JSON clients that
  // store numbers that way, also when GET /chaos sends it back.
  chaos.seed = static_cast<std::uint64_t>(body.optional_whole_number("seed", 0, 1LL << 53).value_or(1));
  chaos.delay_ms = body.optional_whole_number("delayMs", 0, 600'000).value_or(60'000);
  return chaos;
}

// "calls" counts the calls that reached the draw, not all traffic: those taken by a queued fault
// or spared are left out. "failed" is the sum of the four kinds.
json chaos_answer(const TestControl& control) {
  const auto chaos = control.chaos();
  const auto counts = control.chaos_counts();
  return {{"percent", chaos.percent},
          {"seed", chaos.seed},
          {"calls", counts.calls},
          {"failed", counts.status + counts.hang + counts.bad_json + counts.drop},
          {"byKind", {{"status", counts.status}, {"hang", counts.hang}, {"bad-json", counts.bad_json}, {"drop", counts.drop}}}};
}

json request_entry(const LoggedRequest& entry) {
  json item = {{"time", iso_time(entry.time_ms)}, {"timeMs", entry.time_ms}, {"method", entry.method},
               {"path", entry.path},              {"query", entry.query},     {"status", entry.status}};
  // The key is present even without an origin, as null.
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
  router.add({http::verb::post, "/chaos", open, [](RequestContext& ctx) {
                ctx.services.test_control.start_chaos(parse_chaos(ctx.body()));
                return ApiResponse::no_content();
              }});
  router.add({http::verb::get, "/chaos", open,
              [](RequestContext& ctx) { return ApiResponse::of(chaos_answer(ctx.services.test_control)); }});
  router.add({http::verb::post, "/down", open, [](RequestContext& ctx) {
                // An empty body is allowed and spares nothing, so the body is parsed only when
                // there is one.
                ctx.services.test_control.go_down(ctx.request.body.empty() ? std::vector<std::string>{}
                                                                            : spared_paths(ctx.body()));
                // The outage is set before the sockets close, so that a client reconnecting at
                // once already meets it.
                ctx.services.hub.close_all(boost::beast::websocket::close_code::going_away);
                return ApiResponse::no_content();
              }});
  router.add({http::verb::post, "/up", open, [](RequestContext& ctx) {
                ctx.services.test_control.come_up();
                return ApiResponse::no_content();
              }});
  router.add({http::verb::post, "/websockets/drop", open, [](RequestContext& ctx) {
                // Taken before closing, because closing sockets leave the hub.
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
                // The minimum of 0 means this route cannot turn time back. The maximum is about
                // 3.2 * 10^12 ms, far below the limit of 64 bits, so a single step cannot overflow
                // the offset.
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
                    // stoll throws both for text without a number and for one too large; either
                    // becomes a refusal. Without the parameter, since stays 0.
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
                // Revoked and expired sessions are listed too, oldest first, so a test can see how
                // they ended. An unknown username gives an empty list, not an error.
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
                // send_bridge reports false when the command could not be handed over, which is
                // answered as a conflict.
                if (!ctx.services.instances.get(ctx.param("key")).send_bridge("burst " + std::to_string(lines))) {
                  conflict("The server is not running.");
                }
                return ApiResponse::no_content();
              },
              "burst"});
  // Shares method and path with its neighbours; the last member, here "crash", tells the routes
  // apart.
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
                // Only stores the value on the instance and sends nothing over the bridge, so
                // unlike the two routes above it has no conflict case.
                ctx.services.instances.get(ctx.param("key")).slow_start_ms =
                    static_cast<int>(BodyReader(ctx.body()).whole_number("ms", 0, 60'000));
                return ApiResponse::no_content();
              },
              "slow-start"});
}

}  // namespace tessaron
