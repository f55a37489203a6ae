// /staff/infrastructure/host: the machine's real figures, the managed units
// with their actions and logs, a real backup archive, and the permissions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <fstream>
#include <thread>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace fs = std::filesystem;

// Each call fetches a new snapshot, so a test that changes a unit has to call this again to see
// the effect.
json status_of(TestServer& server, const std::string& token) { return server.get("/staff/infrastructure/host", token).body_json(); }

// A missing id gives a JSON null. Indexing that null yields another null, so an absent unit makes
// a string comparison fail and a get<bool>() throw.
json unit_in(const json& status, const std::string& id) {
  for (const auto& unit : status["services"]) {
    if (unit["id"] == id) return unit;
  }
  return nullptr;
}

TEST(Host, ReportsThisMachine) {
  TestServer server;
  const auto admin = server.login("admin");
  // This answer is thrown away: CPU share and download rate are figures over a span of time, so
  // the values checked come from a second reading 300 ms later.
  status_of(server, admin);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto status = status_of(server, admin);
  const auto& metrics = status["metrics"];
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname
  // truncates it.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  EXPECT_EQ(metrics["hostname"], name);
  // Fatal on failure, because get<double>() on a null would throw in the lines below.
  ASSERT_TRUE(metrics["cpuPercent"].is_number());
  EXPECT_GE(metrics["cpuPercent"].get<double>(), 0.0);
  EXPECT_LE(metrics["cpuPercent"].get<double>(), 100.0);
  EXPECT_GT(metrics["ramLimitBytes"].get<double>(), metrics["ramBytes"].get<double>());
  EXPECT_GT(metrics["ramBytes"].get<double>(), 0.0);
  EXPECT_GT(metrics["diskLimitBytes"].get<double>(), metrics["diskBytes"].get<double>());
  EXPECT_GT(metrics["uptimeSeconds"].get<double>(), 0.0);
  EXPECT_TRUE(metrics["downloadBps"].is_number());
  EXPECT_TRUE(status["canManage"].get<bool>());
  EXPECT_TRUE(status["canReadLogs"].get<bool>());
  // Null until a backup has been requested on this server.
  EXPECT_TRUE(status["backup"].is_null());
  EXPECT_FALSE(unit_in(status, "velmora-mail.service")["available"].get<bool>());
}

TEST(Host, StartsStopsAndRestartsAUnitAndLogsWhatItDid) {
  TestServer server;
  const auto admin = server.login("admin");
  const std::string unit = "velmora-proxy.service";
  const auto act = [&](const std::string& action, const std::string& id) {
    return server.post("/staff/infrastructure/host/action", {{"unit", id}, {"action", action}}, admin).status;
  };
  // The unit is already running on a new server, so starting it conflicts. Every later expectation
  // depends on the state the calls before it left.
  EXPECT_EQ(act("start", unit), 409u);
  EXPECT_EQ(act("stop", unit), 202u);
  EXPECT_EQ(unit_in(status_of(server, admin), unit)["state"], "inactive");
  EXPECT_EQ(act("stop", unit), 409u);
  // A restart needs a running unit; it does not stand in for a start.
  EXPECT_EQ(act("restart", unit), 409u);
  EXPECT_EQ(act("start", unit), 202u);
  EXPECT_EQ(act("restart", unit), 202u);
  EXPECT_EQ(unit_in(status_of(server, admin), unit)["substate"], "running");
  EXPECT_EQ(act("stop", "tessaron-instances.service"), 409u);
  // An unavailable unit is answered 404, unlike the 409 for an action that a unit refuses.
  EXPECT_EQ(act("stop", "velmora-mail.service"), 404u);

  const auto log = server.get("/staff/infrastructure/host/logs?unit=velmora-proxy.service", admin).body_json()["entries"];
  // Of the six calls for this unit, three were accepted: stop, start, restart. The refused ones
  // leave no entry, and the oldest entry comes first.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["message"], "Stopped by admin.");
  EXPECT_EQ(log[2]["message"], "Restarted by admin.");
  EXPECT_EQ(log[0]["unit"], unit);
  const auto incidents = server.get("/staff/infrastructure/host/incidents", admin).body_json()["entries"];
  // Of those three entries only the stop counts as an incident.
  ASSERT_EQ(incidents.size(), 1u);
  EXPECT_EQ(incidents[0]["message"], "Stopped by admin.");
  EXPECT_EQ(server.get("/staff/infrastructure/host/logs?unit=nothing", admin).status, 404u);
}

TEST(Host, MakesARealBackupOfTheInstancesInTheBackground) {
  TestServer server;
  const auto admin = server.login("admin");
  EXPECT_EQ(server.post("/staff/infrastructure/host/backup", json::object(), admin).status, 202u);
  json backup;
  // The assignment inside the condition keeps the last polled value for the lines below. While the
  // backup is still null its state compares unequal, so polling goes on.
  ASSERT_TRUE(wait_until([&] { return (backup = status_of(server, admin)["backup"])["state"] == "completed"; }));
  // The status carries a bare file name; the archive lies in a folder beside the instances folder.
  const auto archive = server.services().instances.instances_folder().parent_path() / "backups" / backup["name"].get<std::string>();
  ASSERT_TRUE(fs::exists(archive));
  // Starts as zeros, so an empty or short file fails the comparison.
  std::array<unsigned char, 4> magic{};
  std::ifstream(archive, std::ios::binary).read(reinterpret_cast<char*>(magic.data()), 4);
  EXPECT_EQ(magic, (std::array<unsigned char, 4>{0x28, 0xb5, 0x2f, 0xfd}));  // a zstd frame
  const auto log = server.get("/staff/infrastructure/host/logs?unit=velmora-backup.service", admin).body_json()["entries"];
  // One backup writes two entries, the second when it completes.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1]["message"].get<std::string>().find("completed"), std::string::npos);
}

TEST(Host, NeedsItsPermissions) {
  TestServer server;
  const auto support = server.login("support");
  // Signed in but without the permission, hence 403 and not 401.
  EXPECT_EQ(server.get("/staff/infrastructure/host", support).status, 403u);
  EXPECT_EQ(server.get("/staff/infrastructure/host/files?path=", support).status, 403u);
  const auto admin = server.login("admin");
  EXPECT_EQ(server.get("/staff/infrastructure/host/files?path=", admin).body_json()["entries"], json::array());
}

}  // namespace
}  // namespace tessaron::testing
