/*
 * Lists, reads, writes, moves and trashes the files below one root folder. Public methods turn
 * their path into a descriptor through open() or parent_of(), which check the names and leave the
 * lookup to ConfinedRoot. Changes are then made relative to that descriptor, so a folder renamed
 * in the meantime cannot redirect them. Errors leave as HttpError, by way of refuse() for the
 * resolver's reasons and fail() for errno values.
 */
#include "file_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "api_types.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

// Maps the resolver's reason to a status: a missing item to 404, a system error to 500, the
// remaining reasons to 400.
[[noreturn]] void refuse(const PathRefused& refused) {
  if (refused.reason == PathRefused::Reason::not_found) not_found(refused.what());
  if (refused.reason == PathRefused::Reason::system) {
    throw HttpError(http::status::internal_server_error, refused.what());
  }
  bad_request(refused.what());
}

// Takes the error as a value because cleanup calls can overwrite errno; whoever cleans up first
// has to save it. Errors without a sentence of their own become a 500 that begins with `doing`.
[[noreturn]] void fail(int error, std::string_view doing) {
  if (error == ENOENT) not_found("There is no such file or folder.");
  if (error == EEXIST || error == ENOTEMPTY) conflict("A file or folder of that name exists already.");
  if (error == EISDIR) conflict("A folder of that name exists already.");
  if (error == EINVAL) bad_request("A folder cannot move into itself.");
  if (error == ENOTDIR) bad_request("A part of the path is not a folder.");
  throw HttpError(http::status::internal_server_error, std::string(doing) + ": " + std::strerror(error) + ".");
}

// A path as the file manager names items: names joined by "/", none of them
// empty, "." or "..", no leading "/" and no NUL. The resolver beneath would
// refuse an escape anyway; these are refused before any lookup.
void check_names(std::string_view path) {
  // The C calls would stop at the NUL and act on a shorter name than the one checked.
  if (path.find('\0') != std::string_view::npos) bad_request("The path holds a NUL byte.");
  // An empty path passes here; parent_of() refuses it afterwards, since it names no item.
  if (path.empty()) return;
  if (path.front() == '/') bad_request("The path must be relative to the server folder.");
  while (true) {
    const auto slash = path.find('/');
    const auto name = path.substr(0, slash);
    // Also catches a trailing slash: in "a/" the first turn takes "a", and the second finds an
    // empty rest.
    if (name.empty()) bad_request("The path has an empty name in it.");
    if (name == "." || name == "..") bad_request("The path may not contain \".\" or \"..\".");
    if (slash == std::string_view::npos) return;
    path.remove_prefix(slash + 1);
  }
}

std::int64_t modified_ms(const struct stat& status) {
  // For example, 12 s and 345678901 ns give 12345 ms.
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

// Room for the time stamp and a counter within a name's 255 bytes.
constexpr std::size_t trashed_name_bytes = 200;

// Moves without replacing: the kernel refuses an existing target in the same step.
void rename_no_replace(int from_dir, const std::string& from, int to_dir, const std::string& to) {
  if (::renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE) != 0) fail(errno, "Cannot move");
}

// Returns the folder so that the constructor can make the root before root_ is built from it. An
// existing folder is left as it is.
std::filesystem::path created(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

FileTree::FileTree(const std::filesystem::path& root, const std::filesystem::path& trash)
    : root_(created(root)), trash_(trash) {}

// Resolves the folder that holds the item, for calls that act on a name inside it. Refusing the
// empty path keeps the root itself from being moved, trashed or overwritten.
ConfinedParent FileTree::parent_of(std::string_view path) const {
  check_names(path);
  if (path.empty()) bad_request("The path names no file.");
  try {
    return root_.parent(path);
  } catch (const PathRefused& refused) {
    refuse(refused);
  }
}

FileDescriptor FileTree::open(std::string_view path, int flags) const {
  check_names(path);
  try {
    return root_.open(path, flags);
  } catch (const PathRefused& refused) {
    refuse(refused);
  }
}

std::vector<FileEntry> FileTree::list(std::string_view folder) const {
  FileDescriptor directory = open(folder, O_RDONLY | O_DIRECTORY);
  DIR* stream = ::fdopendir(directory.get());
  if (stream == nullptr) fail(errno, "Cannot list the folder");
  // fdopendir owns the descriptor only once it has succeeded, so it is released after the check;
  // before that, `directory` still closes it.
  directory.release();
  std::vector<FileEntry> entries;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    struct stat status {};
    // An entry that vanished since readdir is left out and does not fail the whole listing.
    if (::fstatat(::dirfd(stream), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool folder_entry = S_ISDIR(status.st_mode);
    entries.push_back({std::string(name), folder_entry, folder_entry ? 0 : static_cast<std::int64_t>(status.st_size),
                       modified_ms(status)});
  }
  ::closedir(stream);
  // Folders first, then by name, so a listing reads the same every time.
  std::sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
    // Names compare byte by byte, so "Z" comes before "a".
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return entries;
}

std::string FileTree::read(std::string_view file) const {
  const FileDescriptor opened = open(file, O_RDONLY | O_NOFOLLOW);
  struct stat status {};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that is
  // read below.
  if (::fstat(opened.get(), &status) != 0) fail(errno, "Cannot read the file");
  if (!S_ISREG(status.st_mode)) bad_request("Only a file can be downloaded.");
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto got = ::read(opened.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno, "Cannot read the file");
    // The file shrank after fstat: the result is cut to what was read. Bytes added after fstat are
    // not read.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void FileTree::write(std::string_view file, std::string_view bytes) const {
  if (bytes.size() > upload_limit_bytes) throw HttpError(http::status::payload_too_large, "Upload limit is 128 MiB.");
  const auto target = parent_of(file);
  struct stat existing {};
  // Looks at the name itself, without following a link, to give a clear refusal for links and
  // folders. An existing regular file is replaced; when the lookup fails, the calls below report
  // what matters.
  if (::fstatat(target.directory.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) bad_request("The path goes through a symbolic link.");
    if (S_ISDIR(existing.st_mode)) conflict("A folder of that name exists already.");
  }
  unsigned char random[8];
  randombytes_buf(random, sizeof random);
  std::string temporary = ".upload-";
  // Each byte becomes two hex digits, 0xA7 turning into "a7", so the name ends in 16 digits.
  // Should that name exist all the same, O_EXCL makes the open fail and leaves the other file
  // alone.
  for (unsigned char byte : random) temporary += "0123456789abcdef"[byte >> 4], temporary += "0123456789abcdef"[byte & 15];
  FileDescriptor out(::openat(target.directory.get(), temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!out) fail(errno, "Cannot store the upload");
  std::size_t done = 0;
  // One write may take only part of the bytes, so it goes on from where the last one stopped; an
  // interrupted call is repeated.
  while (done < bytes.size()) {
    const auto wrote = ::write(out.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      // Saved because unlinkat may change errno.
      const int error = errno;
      ::unlinkat(target.directory.get(), temporary.c_str(), 0);
      fail(error, "Cannot store the upload");
    }
    done += static_cast<std::size_t>(wrote);
  }
  // renameat replaces a file of that name, never follows a link, and fails on a folder.
  if (::renameat(target.directory.get(), temporary.c_str(), target.directory.get(), target.name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(target.directory.get(), temporary.c_str(), 0);
    fail(error, "Cannot store the upload");
  }
}

void FileTree::make_folder(std::string_view path) const {
  const auto target = parent_of(path);
  if (::mkdirat(target.directory.get(), target.name.c_str(), 0755) != 0) fail(errno, "Cannot make the folder");
}

void FileTree::move(std::string_view from, std::string_view to) const {
  const auto source = parent_of(from);
  const auto target = parent_of(to);
  // Moving "a" to "a/b" gets EINVAL from the kernel, which fail() turns into a 400.
  rename_no_replace(source.directory.get(), source.name, target.directory.get(), target.name);
}

void FileTree::trash(std::string_view path, std::int64_t now_ms) const {
  const auto item = parent_of(path);
  const FileDescriptor trash(::open(created(trash_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!trash) fail(errno, "Cannot open the trash");
  // "2026-05-01T12-00-00.000Z name": sortable, and a second removal of one name in one millisecond gets "(2)".
  std::string stamp = iso_time(now_ms);
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  for (int attempt = 1;; ++attempt) {
    // The stamp has 24 bytes, so the longest name is 24 + 1 + 200 + 6 for " (100)" = 231 bytes,
    // within the limit of 255.
    const std::string name = stamp + " " + item.name.substr(0, trashed_name_bytes) + (attempt > 1 ? " (" + std::to_string(attempt) + ")" : "");
    // A rename cannot cross file systems, so the trash has to be on the same one as the root.
    if (::renameat2(item.directory.get(), item.name.c_str(), trash.get(), name.c_str(), RENAME_NOREPLACE) == 0) return;
    // Only a taken name is worth another try; after 100 of them the caller gets a 409.
    if (errno != EEXIST || attempt == 100) fail(errno, "Cannot move to the trash");
  }
}

}  // namespace tessaron
