// GET /staff/game/server: the network's game server, simulated.
#include "resources.hpp"
#include "services.hpp"

namespace tessaron {

void register_game_server(Router& router) {
  router.add({http::verb::get, "/staff/game/server", Require::staff("servers.read"), [](RequestContext& ctx) {
                return ApiResponse::of(ctx.services.game_server.status(ctx.services.clock.now_ms()));
              }});
}

}  // namespace tessaron
