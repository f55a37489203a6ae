// GET /staff/game/server: the network's game server, as its running instances report it.
#include "services.hpp"

namespace tessaron {

void register_game_server(Router& router) {
  router.add({http::verb::get, "/staff/game/server", Require::staff(permission::servers_read), [](RequestContext& ctx) {
                return ApiResponse::of(ctx.services.instances.network_status(ctx.services.clock.now_ms()));
              }});
}

}  // namespace tessaron
