/*
 * Opens files and folders named by a relative path, starting from the descriptor of one root
 * folder. components_of first checks the text and resolves "." and "..", joined puts the names
 * together again, and open_components hands the result to the kernel, either in one openat2 call
 * or name by name. Failures leave as PathRefused, with the errno when a system call caused them.
 * parent stops one name short and returns that name beside the opened folder.
 */
#include "confined_path.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessaron {
namespace {

using Reason = PathRefused::Reason;

[[noreturn]] void refuse(Reason reason, const std::string& what, int error = 0) {
  throw PathRefused(reason, error, what);
}

// The error comes in as an argument because later calls may change errno. openat2 reports a path
// that leaves the root as EXDEV and a link it may not follow as ELOOP.
[[noreturn]] void refuse_errno(int error) {
  switch (error) {
    case ELOOP: refuse(Reason::symlink, "The path goes through a symbolic link.", error);
    case EXDEV: refuse(Reason::escapes, "The path leads out of its folder.", error);
    case ENOENT: refuse(Reason::not_found, "There is no such file or folder.", error);
    case ENOTDIR: refuse(Reason::not_directory, "A part of the path is not a folder.", error);
    default: refuse(Reason::system, std::string("The path cannot be opened: ") + std::strerror(error) + ".", error);
  }
}

// The components of `relative` without "", "." and the ".." that cancel a
// name before them. No component can be a link (none is followed), so this
// names what the kernel would find.
std::vector<std::string> components_of(std::string_view relative) {
  if (relative.size() > ConfinedRoot::max_path_bytes) refuse(Reason::invalid, "The path is too long.");
  // The system calls take a C string, which ends at the first NUL, so the kernel would look up a
  // shorter path than the one checked here.
  if (relative.find('\0') != std::string_view::npos) refuse(Reason::invalid, "The path holds a NUL byte.");
  if (relative.starts_with('/')) refuse(Reason::invalid, "The path must be relative to its folder.");
  std::vector<std::string> parts;
  while (!relative.empty()) {
    const auto slash = relative.find('/');
    const auto part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part.size() > ConfinedRoot::max_name_bytes) refuse(Reason::invalid, "A name in the path is too long.");
    if (part == "..") {
      // A ".." with no name left to cancel would climb above the root. "a/../b" becomes "b", while
      // "a/../../b" is refused at the second "..".
      if (parts.empty()) refuse(Reason::escapes, "The path leads out of its folder.");
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += (i ? "/" : "") + parts[i];
  // An empty path would fail in the kernel with ENOENT, so the folder itself is written as ".".
  return path.empty() ? "." : path;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, a move to itself would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

ConfinedRoot::ConfinedRoot(const std::filesystem::path& root, Lookup lookup)
    : root_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), lookup_(lookup) {
  if (!root_) refuse_errno(errno);
}

FileDescriptor ConfinedRoot::open(std::string_view relative, int flags) const {
  const auto parts = components_of(relative);
  return open_components(joined(parts, parts.size()), flags);
}

ConfinedParent ConfinedRoot::parent(std::string_view relative) const {
  auto parts = components_of(relative);
  if (parts.empty()) refuse(Reason::invalid, "The path names no file.");
  // The name is moved out but its emptied element stays in parts, which is why joined is given
  // size() - 1. For a single name that leaves ".", the root itself.
  std::string name = std::move(parts.back());
  return {open_components(joined(parts, parts.size() - 1), O_RDONLY | O_DIRECTORY), std::move(name)};
}

FileDescriptor ConfinedRoot::open_components(const std::string& path, int flags) const {
  flags |= O_CLOEXEC;
  if (lookup_ == Lookup::automatic) {
    // The braces zero every field. mode has to stay 0 here, since openat2 refuses another value
    // unless the flags create a file.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, root_.get(), path.c_str(), &how, sizeof how);
    if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
    // Only a missing system call leads on to the walk below. Any other error is final, so a path
    // refused by openat2 is not tried a second way.
    if (errno != ENOSYS) refuse_errno(errno);
  }
  // The kernel has no openat2: one component at a time, none of them a link.
  FileDescriptor here(::openat(root_.get(), ".", path == "." ? flags : O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!here) refuse_errno(errno);
  // "." was opened above with the caller's flags, so it is already the result. For a longer path,
  // here is just the folder to start from.
  if (path == ".") return here;
  std::string_view rest(path);
  while (true) {
    const auto slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    const bool last = slash == std::string_view::npos;
    // Each name is opened relative to the folder before it: for "a/b", a is opened from the root
    // as a folder and b from a's descriptor with the caller's flags.
    FileDescriptor next(::openat(here.get(), part.c_str(), last ? flags | O_NOFOLLOW : O_RDONLY | O_DIRECTORY |
                                                                                        O_NOFOLLOW | O_CLOEXEC));
    if (!next) {
      // O_NOFOLLOW | O_DIRECTORY refuses a link as "not a directory": say what it is.
      struct stat status {};
      // The error is saved first, because fstatat may overwrite errno.
      const int error = errno;
      const bool link = ::fstatat(here.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
      refuse_errno(link ? ELOOP : error);
    }
    if (last) {
      // O_PATH | O_NOFOLLOW opens a link itself instead of refusing it.
      struct stat status {};
      if (::fstat(next.get(), &status) == 0 && S_ISLNK(status.st_mode)) refuse_errno(ELOOP);
      return next;
    }
    // The assignment closes the folder above, which is no longer needed once next is open.
    here = std::move(next);
    // A slash was found, or the loop would have returned above. joined puts slashes only between
    // names, so rest is not empty here.
    rest = rest.substr(slash + 1);
  }
}

}  // namespace tessaron
