/*
 * Puts a web file manager on a single path by registering six routes that share pattern and guard
 * and differ in verb, action or content type. Each request calls `tree` for a new `FileTree`,
 * takes the item from the query, and hands the work to that tree, so no state lives between
 * requests. The handlers hold their own copies of `tree`, because the parameter is gone once
 * registration returns.
 */
#include "file_routes.hpp"

#include "body.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

std::string item_path(const RequestContext& ctx) { return ctx.query("path").value_or(""); }

// Without a slash `rfind` gives `npos`, and `npos + 1` wraps to 0, so the whole path is the name;
// "a/b.txt" gives "b.txt", and "a/" gives an empty name.
std::string last_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

void add_file_routes(Router& router, const std::string& pattern, const Require& require,
                     std::function<FileTree(RequestContext&)> tree) {
  router.add({http::verb::get, pattern, require, [tree](RequestContext& ctx) {
                json entries = json::array();
                for (const auto& entry : tree(ctx).list(item_path(ctx))) {
                  entries.push_back({{"name", entry.name},
                                     {"kind", entry.folder ? "folder" : "file"},
                                     {"size", entry.size},
                                     {"modified", iso_time(entry.modified_ms)}});
                }
                return ApiResponse::of({{"entries", std::move(entries)}});
              }});
  router.add({http::verb::get, pattern, require,
              [tree](RequestContext& ctx) {
                const auto path = item_path(ctx);
                auto response = ApiResponse::of_bytes(tree(ctx).read(path), "application/octet-stream");
                response.headers.emplace_back("Content-Disposition", attachment_disposition(last_name(path)));
                return response;
              },
              {}, "download"});
  router.add({http::verb::post, pattern, require,
              [tree](RequestContext& ctx) {
                tree(ctx).make_folder(item_path(ctx));
                return ApiResponse::no_content();
              },
              "mkdir"});
  router.add({http::verb::post, pattern, require,
              [tree](RequestContext& ctx) {
                tree(ctx).trash(item_path(ctx), ctx.services.clock.now_ms());
                return ApiResponse::no_content();
              },
              "delete"});
  router.add({http::verb::post, pattern, require,
              [tree](RequestContext& ctx) {
                // The source comes from the query and the destination from the body, which is read
                // first, so a missing destination is refused before the tree is touched.
                const auto destination = BodyReader(ctx.body()).text({"destination", 4095, "Enter the destination path."});
                tree(ctx).move(item_path(ctx), destination);
                return ApiResponse::no_content();
              },
              "move"});
  Route upload{http::verb::post, pattern, require, [tree](RequestContext& ctx) {
                 tree(ctx).write(item_path(ctx), ctx.bytes());
                 return ApiResponse::no_content();
               }};
  // This POST has no action; its content type tells it from the JSON ones.
  upload.content_type = "application/octet-stream";
  upload.body_limit = FileTree::upload_limit_bytes;
  router.add(std::move(upload));
}

}  // namespace tessaron
