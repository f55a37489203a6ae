#pragma once

namespace tessaron {

class Router;

// One function per resource family, each in its own file; register_resources
// calls them all. A new resource is a new file and one line there.
void register_auth(Router& router);
void register_account_sessions(Router& router);
void register_health(Router& router);
void register_overview(Router& router);
void register_game_server(Router& router);
void register_notices(Router& router);
void register_players(Router& router);
void register_punishments(Router& router);

void register_resources(Router& router);

}  // namespace tessaron
