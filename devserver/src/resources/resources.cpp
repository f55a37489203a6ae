#include "resources.hpp"

namespace tessaron {

// The resource families, one line each; each is defined in its file beside
// this one as `void register_NAME(Router&)`. Routes of one path are matched
// by their pattern, not by this order.
#define TESSARON_RESOURCES(RESOURCE) \
  RESOURCE(health)                   \
  RESOURCE(auth)                     \
  RESOURCE(account_sessions)         \
  RESOURCE(overview)                 \
  RESOURCE(game_server)              \
  RESOURCE(game_servers)             \
  RESOURCE(game_server_console)      \
  RESOURCE(game_server_files)        \
  RESOURCE(host)                     \
  RESOURCE(notices)                  \
  RESOURCE(chat)                     \
  RESOURCE(players)                  \
  RESOURCE(punishments)              \
  RESOURCE(releases)                 \
  RESOURCE(news)                     \
  RESOURCE(boards)                   \
  RESOURCE(tickets)                  \
  RESOURCE(reports)                  \
  RESOURCE(recruitment)              \
  RESOURCE(staff_accounts)

#define TESSARON_DECLARE_RESOURCE(name) void register_##name(Router& router);
TESSARON_RESOURCES(TESSARON_DECLARE_RESOURCE)
#undef TESSARON_DECLARE_RESOURCE

void register_resources(Router& router) {
#define TESSARON_REGISTER_RESOURCE(name) register_##name(router);
  TESSARON_RESOURCES(TESSARON_REGISTER_RESOURCE)
#undef TESSARON_REGISTER_RESOURCE
}

}  // namespace tessaron
