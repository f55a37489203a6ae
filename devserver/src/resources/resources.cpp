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
  RESOURCE(notices)                  \
  RESOURCE(players)                  \
  RESOURCE(punishments)              \
  RESOURCE(boards)                   \
  RESOURCE(tickets)                  \
  RESOURCE(reports)

#define TESSARON_DECLARE_RESOURCE(name) void register_##name(Router& router);
TESSARON_RESOURCES(TESSARON_DECLARE_RESOURCE)
#undef TESSARON_DECLARE_RESOURCE

void register_resources(Router& router) {
#define TESSARON_REGISTER_RESOURCE(name) register_##name(router);
  TESSARON_RESOURCES(TESSARON_REGISTER_RESOURCE)
#undef TESSARON_REGISTER_RESOURCE
}

}  // namespace tessaron
