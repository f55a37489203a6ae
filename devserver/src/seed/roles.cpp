// The staff roles and what each may do.
#include <algorithm>
#include <vector>

#include "database.hpp"
#include "permissions.hpp"
#include "seeding.hpp"

namespace tessaron {
namespace {

struct RoleSeed {
  SeedRole id;
  std::string_view name;
  int level;
  std::vector<std::string_view> permissions;
};

// Keeps the order of permission::all. A permission added there later is granted to the role as
// well unless it is named here, and a name that is not in the list is ignored.
std::vector<std::string_view> all_except(std::initializer_list<std::string_view> left_out) {
  std::vector<std::string_view> kept;
  for (auto granted : permission::all) {
    if (std::find(left_out.begin(), left_out.end(), granted) == left_out.end()) kept.push_back(granted);
  }
  return kept;
}

}  // namespace

void seed_roles(SeedContext& seed) {
  using namespace permission;
  // The ids are the SeedRole values that demo_accounts refers to, so they have to stay in step.
  // The moderator's set is given by what it lacks, the support's by what it has.
  const RoleSeed roles[] = {
      {admin_role, "admin", 100, {all.begin(), all.end()}},
      {moderator_role, "moderator", 60, all_except({releases_manage, servers_manage})},
      {support_role, "support", 30,
       {staff_access, tickets_read, tickets_manage, reports_read, reports_manage, chat_read, chat_write, players_read,
        players_notes}},
      {player_role, "player", 0, {}},
  };
  for (const auto& role : roles) {
    seed.db.query("INSERT INTO roles (id, name, level) VALUES (?, ?, ?)", static_cast<int>(role.id), role.name,
                  role.level)
        .run();
    // The player role has an empty list, so it gets a row in roles and none here.
    for (auto granted : role.permissions) {
      seed.db.query("INSERT INTO role_permissions (role_id, permission) VALUES (?, ?)", static_cast<int>(role.id),
                    granted)
          .run();
    }
  }
}

}  // namespace tessaron
