// /staff/game/servers: the directory of game-server instances, one instance,
// creation and the power actions. The instances are real processes run by
// the instance agent (src/instance_agent.hpp).
#include <array>
#include <cmath>

#include "body.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr std::array<std::string_view, 4> kinds = {"auth", "lobby", "survival", "custom"};
constexpr std::size_t logs_in_record = 20;

// A missing figure becomes JSON null, which keeps its key in the record and stays distinct from a
// real 0.
json optional_number(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }
json optional_text(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// Builds the record that both the list and the single-server route return, so the two stay alike.
// `managed` is false for an instance that is only watched, and that turns off `canManage` and
// `canAccessFiles` even for a caller with the permission. `onlinePlayers` is null without a
// process, not 0. `ramLimitBytes` adds 256 MiB to the heap: 1024 gives 1280 MiB, or 1342177280
// bytes. The widening cast comes before the multiplications, which would overflow a 32-bit int
// from 2048 MiB on.
json server_record(const GameInstance& instance, const Caller& caller) {
  const auto& settings = instance.settings;
  const bool managed = !settings.watched_only();
  json players = json::array();
  for (const auto& player : instance.players()) players.push_back({{"name", player.name}, {"uuid", player.uuid}});
  json events = json::array();
  for (const auto& event : instance.events()) {
    events.push_back({{"time", iso_time(event.time_ms)}, {"playerName", event.player_name}, {"kind", event.kind}});
  }
  json record = {
      {"id", settings.id},
      {"name", settings.name},
      {"kind", settings.kind},
      {"host", settings.host},
      {"port", settings.port},
      {"state", instance.state()},
      {"statusSource", settings.status_source},
      {"lifecycle", lifecycle_name(instance.lifecycle)},
      {"provisioned", settings.provisioned},
      {"pendingAction", optional_text(instance.pending_action)},
      {"failure", optional_text(instance.failure())},
      {"onlinePlayers", instance.has_process() ? json(instance.players().size()) : json(nullptr)},
      {"maxPlayers", settings.max_players},
      {"players", std::move(players)},
      {"events", std::move(events)},
      {"logs", instance.output().last(logs_in_record)},
      {"minecraftVersion", optional_text(instance.minecraft_version())},
      {"fabricVersion", optional_text(instance.fabric_version())},
      {"bridgeVersion", optional_text(instance.bridge().version)},
      {"lastHeartbeat", instance.last_heartbeat_ms() ? json(iso_time(*instance.last_heartbeat_ms())) : json(nullptr)},
      {"cpuPercent", optional_number(instance.cpu_percent())},
      {"heapUsedMb", optional_number(instance.bridge().heap_used_mb)},
      {"heapMaxMb", optional_number(instance.bridge().heap_max_mb)},
      {"ramLimitBytes", static_cast<std::int64_t>(settings.memory_mb + 256) * 1024 * 1024},  // the heap and the JVM's own
      {"diskBytes", instance.disk_bytes() ? json(*instance.disk_bytes()) : json(nullptr)},
      {"downloadBps", optional_number(instance.bridge().download_bps)},
      {"uploadBps", optional_number(instance.bridge().upload_bps)},
      {"uptimeSeconds", instance.uptime_seconds() ? json(*instance.uptime_seconds()) : json(nullptr)},
      {"canManage", managed && caller.can(permission::servers_manage)},
      {"canAccessFiles", managed && caller.can(permission::servers_manage)},
      {"canReadLogs", caller.can(permission::logs_read)},
      {"fullConsole", managed},
  };
  // Absent, not null, while no process runs: the page then shows the heap figures.
  if (instance.ram_bytes()) record["ramBytes"] = *instance.ram_bytes();
  return record;
}

// The key becomes a folder name under the instances folder and in the trash, so slashes, dots and
// capitals must stay out. "lobby-2" passes; "2lobby" fails on its first character and "a" on its
// length. The size test comes first, because `front` may not be called on an empty view.
bool is_server_key(std::string_view key) {
  if (key.size() < 2 || key.size() > 24 || key.front() < 'a' || key.front() > 'z') return false;
  for (char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// Turns the body into settings, or refuses it at the first bad field, before anything is created.
// `raw` is the same body as plain JSON, needed for the consent flag, which is examined without the
// reader.
InstanceSettings creation_request(const BodyReader& body, const json& raw) {
  InstanceSettings settings;
  settings.name = body.text({"name", 48, "Enter the server's name.", "The name may have at most 48 characters."});
  // The reader's limit of 100 is wider than the key's own 24, so a key of 30 characters gets the
  // message below that explains the whole rule.
  settings.id = body.text({"id", 100, "Enter the server key."});
  if (!is_server_key(settings.id)) {
    bad_request("The server key must be 2 to 24 lowercase letters, digits or hyphens and begin with a letter.");
  }
  settings.kind = body.one_of("kind", kinds);
  const auto memory = body.whole_number("memoryMb", 768, 1024);
  // The range alone would let 800 through; just its two ends are allowed. Since both are small,
  // the cast to int loses nothing.
  if (memory != 768 && memory != 1024) bad_request("The Java heap must be 768 or 1024 MiB.");
  settings.memory_mb = static_cast<int>(memory);
  settings.max_players = static_cast<int>(body.whole_number("maxPlayers", 1, 20));
  const auto eula = raw.find("acceptEula");
  // Consent must be the JSON value true; a missing member, false or the text "true" is refused.
  if (eula == raw.end() || !eula->is_boolean() || !eula->get<bool>()) {
    bad_request("Accept the Minecraft EULA to create the server.");
  }
  // Host and status source are fixed here and not read from the body, so a caller cannot point a
  // new instance at another machine.
  settings.host = "127.0.0.1";
  settings.status_source = "bridge";
  return settings;
}

}  // namespace

void register_game_servers(Router& router) {
  const auto read = Require::staff(permission::servers_read);
  const auto manage = Require::staff(permission::servers_manage);
  router.add({http::verb::get, "/staff/game/servers", read, [](RequestContext& ctx) {
                json servers = json::array();
                for (const auto& instance : ctx.services.instances.instances()) {
                  servers.push_back(server_record(*instance, ctx.caller()));
                }
                // This `canManage` speaks of the caller alone, while the one in each record also
                // depends on the instance being managed.
                return ApiResponse::of(
                    {{"servers", std::move(servers)}, {"canManage", ctx.caller().can(permission::servers_manage)}});
              }});
  router.add({http::verb::get, "/staff/game/servers/:key", read, [](RequestContext& ctx) {
                const auto& instance = ctx.services.instances.get(ctx.param("key"));
                return ApiResponse::of(server_record(instance, ctx.caller()));
              }});
  router.add({http::verb::post, "/staff/game/servers", manage, [](RequestContext& ctx) {
                auto settings = creation_request(BodyReader(ctx.body()), ctx.body());
                // The key is copied out first, because `settings` is moved into `create` and may
                // not be read afterwards.
                const auto key = settings.id;
                ctx.services.instances.create(std::move(settings));
                return ApiResponse::of({{"id", key}}, http::status::created);
              }});
  // One route per action, all on the same path. Each handler copies its view, which stays valid
  // because it points at a string literal. An action added to this list gets a route here, but
  // `act` must know it too.
  for (const std::string_view action : {"start", "restart", "stop", "create"}) {
    router.add({http::verb::post, "/staff/game/servers/:key/actions", manage,
                [action](RequestContext& ctx) {
                  auto& instance = ctx.services.instances.get(ctx.param("key"));
                  ctx.services.instances.act(instance, action);
                  // Read after `act`, so the answer shows the lifecycle and pending action as that
                  // call left them; 202 says the action was accepted, not that it is finished.
                  return ApiResponse::of({{"id", instance.settings.id},
                                          {"lifecycle", lifecycle_name(instance.lifecycle)},
                                          {"pendingAction", optional_text(instance.pending_action)}},
                                         http::status::accepted);
                },
                std::string(action)});
  }
}

}  // namespace tessaron
