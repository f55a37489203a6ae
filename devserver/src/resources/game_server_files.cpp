// /staff/game/servers/:key/files: the file manager on an instance's own
// folder, with its trash in DATA/trash/KEY, outside every instance folder.
#include "file_routes.hpp"
#include "services.hpp"

namespace tessaron {

void register_game_server_files(Router& router) {
  add_file_routes(router, "/staff/game/servers/:key/files", Require::staff(permission::servers_manage),
                  [](RequestContext& ctx) {
                    const auto& instance = ctx.services.instances.get(ctx.param("key"));
                    if (instance.settings.watched_only()) forbidden("The files of this server are managed in the Halvarn panel.");
                    const auto& key = instance.settings.id;
                    const auto folder = ctx.services.instances.instances_folder();
                    return FileTree(folder / key, folder.parent_path() / "trash" / key);
                  });
}

}  // namespace tessaron
