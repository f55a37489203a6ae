// GET /staff/game/server: the network's game server, simulated.
#include "services.hpp"

namespace tessaron {

void register_game_server(Router& router) {
  router.add({http::verb::get, "/staff/game/server", Require::staff(permission::servers_read), [](RequestContext& ctx) {
                return ApiResponse::of(ctx.services.game_server.status(ctx.services.clock.now_ms()));
              }});
}

}  // namespace tessaron
