// The network's instances: the live network server that the Halvarn panel
// runs (watched here), the Halvarn Core test instance on this machine, and
// managed ones of each role, some of them running when the devserver starts.
#include "database.hpp"
#include "seeding.hpp"

namespace tessaron {

void seed_game_servers(SeedContext& seed) {
  struct InstanceSeed {
    std::string_view id, name, kind, host;
    int port;
    std::string_view status_source;
    int memory_mb, max_players;
    bool running;
  };
  const InstanceSeed instances[] = {
      {"ostrel-live", "VELMORA Ostrel", "survival", "127.0.0.1", 25565, "minecraft", 1024, 60, true},
      {"hetzner-test", "Core test", "custom", "127.0.0.1", 25566, "bridge", 768, 10, false},
      {"auth-gate", "Auth gate", "auth", "127.0.0.1", 25567, "bridge", 768, 20, true},
      {"lobby-main", "Main lobby", "lobby", "127.0.0.1", 25568, "bridge", 1024, 20, true},
      {"lobby-events", "Event lobby", "lobby", "127.0.0.1", 25569, "bridge", 768, 12, false},
      {"survival-classic", "Survival classic", "survival", "127.0.0.1", 25570, "bridge", 1024, 20, true},
      {"survival-hardcore", "Hardcore survival", "survival", "127.0.0.1", 25571, "bridge", 1024, 8, false},
      {"build-contest", "Build contest", "custom", "127.0.0.1", 25572, "bridge", 768, 16, false},
  };
  std::int64_t created = seed.now_ms - 90 * seed_day;
  for (const auto& instance : instances) {
    seed.db
        .query("INSERT INTO game_servers (id, name, kind, host, port, status_source, memory_mb, max_players, "
               "provisioned, run_wanted, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
               instance.id, instance.name, instance.kind, instance.host, instance.port, instance.status_source,
               instance.memory_mb, instance.max_players, instance.running ? 1 : 0, created)
        .run();
    created += seed_day;
  }
}

}  // namespace tessaron
