#pragma once
// Paths a request names, confined beneath one root directory. Every lookup is
// made relative to the root's own descriptor and follows no symbolic link at
// all, inside the root or out of it: `openat2` with RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS where the kernel has it, else one `openat` per
// component with O_NOFOLLOW. See README.md, "Files beneath a root".
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tessaron {

// An open file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  // Hands the descriptor on; this one then owns none.
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

class PathRefused : public std::runtime_error {
 public:
  enum class Reason {
    invalid,      // absolute, NUL byte, too long, or names no file (for a parent)
    escapes,      // ".." above the root
    symlink,      // a component is a symbolic link
    not_found,
    not_directory,  // a component before the last is not a directory
    system,       // any other failure of the system call (see `error`)
  };
  PathRefused(Reason reason, int error, const std::string& what)
      : std::runtime_error(what), reason(reason), error(error) {}
  Reason reason;
  int error;  // errno, 0 when the text itself was refused
};

// The directory a descriptor names and one name in it, for create, rename
// and delete: use the *at calls (openat with O_NOFOLLOW | O_CREAT | O_EXCL,
// renameat, unlinkat), which do not follow a link in `name` either.
struct ConfinedParent {
  FileDescriptor directory;
  std::string name;
};

class ConfinedRoot {
 public:
  enum class Lookup { automatic, component_walk };
  static constexpr std::size_t max_path_bytes = 4095;
  static constexpr std::size_t max_name_bytes = 255;

  // Opens `root` itself (following links: the root is the server's to choose).
  explicit ConfinedRoot(const std::filesystem::path& root, Lookup lookup = Lookup::automatic);

  // The file or directory `relative` names, opened with `flags` (O_RDONLY,
  // O_DIRECTORY, ...; O_CLOEXEC is added). "" and "." name the root itself.
  FileDescriptor open(std::string_view relative, int flags) const;
  // The opened directory that holds what `relative` names, and its last name.
  ConfinedParent parent(std::string_view relative) const;

 private:
  FileDescriptor open_components(const std::string& joined, int flags) const;

  FileDescriptor root_;
  Lookup lookup_;
};

}  // namespace tessaron
