// /staff/infrastructure/host: the host's figures, services, backup, logs and
// files, as the host agent (src/host_agent.hpp) reports them.
#include "body.hpp"
#include "file_routes.hpp"
#include "services.hpp"

namespace tessaron {

// Three permissions divide these routes: `host_read` opens the figures, `logs_read` the incidents
// and service logs, and `host_manage` whatever changes the host. None is taken to include another,
// so each must be granted for its own routes.
void register_host(Router& router) {
  const auto read = Require::staff(permission::host_read);
  const auto manage = Require::staff(permission::host_manage);
  const auto logs = Require::staff(permission::logs_read);
  router.add({http::verb::get, "/staff/infrastructure/host", read, [](RequestContext& ctx) {
                auto& host = ctx.services.host;
                // The last two flags tell the page which of the other routes this caller may use;
                // those routes still check the permission themselves.
                return ApiResponse::of({{"metrics", host.metrics()},
                                        {"services", host.services()},
                                        {"backup", host.backup()},
                                        {"canReadLogs", ctx.caller().can(permission::logs_read)},
                                        {"canManage", ctx.caller().can(permission::host_manage)}});
              }});
  router.add({http::verb::get, "/staff/infrastructure/host/incidents", logs, [](RequestContext& ctx) {
                return ApiResponse::of({{"entries", ctx.services.host.incidents()}});
              }});
  router.add({http::verb::get, "/staff/infrastructure/host/logs", logs, [](RequestContext& ctx) {
                const auto unit = ctx.query("unit");
                // A missing `unit` and an empty one are refused alike, before the agent is asked.
                if (!unit || unit->empty()) bad_request("Name the service with unit.");
                return ApiResponse::of({{"entries", ctx.services.host.log_of(*unit)}});
              }});
  // Each action has its own route on one path, and the caller's username goes along with the
  // order.
  for (const std::string_view action : {"start", "stop", "restart"}) {
    router.add({http::verb::post, "/staff/infrastructure/host/action", manage,
                [action](RequestContext& ctx) {
                  const auto unit = BodyReader(ctx.body()).text({"unit", 200, "Name the service with unit."});
                  ctx.services.host.act(unit, action, ctx.caller().username);
                  return ApiResponse::of({{"unit", unit}, {"action", action}}, http::status::accepted);
                },
                std::string(action)});
  }
  router.add({http::verb::post, "/staff/infrastructure/host/backup", manage, [](RequestContext& ctx) {
                ctx.services.host.start_backup(ctx.caller().username);
                // The backup state is read after the start, so the answer reflects the run just
                // ordered.
                return ApiResponse::of({{"backup", ctx.services.host.backup()}}, http::status::accepted);
              }});
  // The guard covers the reading routes too: even listing a folder or downloading a file needs
  // `host_manage`.
  add_file_routes(router, "/staff/infrastructure/host/files", manage, [](RequestContext& ctx) {
    return FileTree(ctx.services.host.files_folder(), ctx.services.host.trash_folder());
  });
}

}  // namespace tessaron
