// Where a page's download is saved. The page chooses the file name it
// suggests, so it is cleaned before it reaches a dialog or a folder, and a
// file already there is never replaced without asking. Portable: the
// platform layers ask, show their save dialog and hand the path to WebKit.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessaron {

// The name proposed when nothing of the suggested one is left.
inline constexpr std::string_view default_download_name = "download";

// The page's suggested name made fit to propose: its last path component
// (after "/" or "\"), without control or direction-changing characters,
// malformed UTF-8, leading dots or spaces that would hide the file, nor
// trailing spaces; at most max_download_name_bytes, keeping the extension.
std::string download_file_name(std::string_view suggested);

// Short of NAME_MAX (255) so that " (n)" still fits.
inline constexpr std::size_t max_download_name_bytes = 200;

// The n-th choice for `name`: the name itself for 0, then "stem (n).ext".
std::string numbered_name(std::string_view name, unsigned n);

// Creates an empty file in `folder` under the first numbered_name of the
// cleaned `suggested` name that nothing has yet, exclusively (O_EXCL: a
// symbolic link counts as taken), so that two downloads racing for one name
// get two files; the path of the file made.
Result<std::filesystem::path> create_unique_file(const std::filesystem::path& folder, std::string_view suggested);

}  // namespace tessaron
