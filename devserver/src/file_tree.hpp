#pragma once
// The files of one managed folder, as the file manager reaches them: every
// path is resolved beneath the root's descriptor (ConfinedRoot), by names
// alone, and nothing is ever deleted: a removal moves the item into a trash
// folder that lies outside the tree, so no path can name it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "confined_path.hpp"

namespace tessaron {

struct FileEntry {
  std::string name;
  bool folder = false;
  std::int64_t size = 0;
  std::int64_t modified_ms = 0;
};

// Every failure is an HttpError: 400 for a path that is refused (with the
// reason as its sentence), 404 for a missing item, 409 for a name in use.
class FileTree {
 public:
  static constexpr std::size_t upload_limit_bytes = 128u * 1024 * 1024;

  // Makes the root when it is missing, the trash at the first removal; `trash` must not lie inside `root`.
  FileTree(const std::filesystem::path& root, const std::filesystem::path& trash);

  // The folder's entries by name; a symbolic link is listed as a file and never followed.
  std::vector<FileEntry> list(std::string_view folder) const;
  // The bytes of a regular file.
  std::string read(std::string_view file) const;
  // Writes a temporary file beside the target and renames it into place.
  void write(std::string_view file, std::string_view bytes) const;
  void make_folder(std::string_view path) const;
  // Never replaces what is at `to`.
  void move(std::string_view from, std::string_view to) const;
  // Moves the item (a link as the link itself) into the trash under a timestamped name.
  void trash(std::string_view path, std::int64_t now_ms) const;

 private:
  FileDescriptor open(std::string_view path, int flags) const;
  ConfinedParent parent_of(std::string_view path) const;

  ConfinedRoot root_;
  std::filesystem::path trash_;
};

}  // namespace tessaron
