#include "resources.hpp"

namespace tessaron {

void register_resources(Router& router) {
  register_health(router);
  register_auth(router);
  register_account_sessions(router);
  register_overview(router);
  register_game_server(router);
  register_notices(router);
  register_players(router);
  register_punishments(router);
}

}  // namespace tessaron
