#pragma once
// The file manager's routes on one path: GET lists a folder (or, with
// `download`, sends a file), POST with JSON makes a folder, moves or trashes
// an item, POST with bytes uploads a file. The item is the query's `path`.
#include <functional>
#include <string>

#include "file_tree.hpp"
#include "router.hpp"

namespace tessaron {

// `tree` gives the file tree of the request (and refuses it when the caller may not reach it).
void add_file_routes(Router& router, const std::string& pattern, const Require& require,
                     std::function<FileTree(RequestContext&)> tree);

}  // namespace tessaron
