// The lock is flock() on the file or folder itself: released by the kernel when the process
// ends, whatever way, and never inherited by the tools (descriptors are close-on-exec).
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "infra/os/owned_path.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

std::string system_text(int error) {
  return std::generic_category().message(error);
}

// A file or a folder with everything in it; what cannot go now goes at a later start's sweep.
void remove_path(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

int lock(int fd, int how) {
  int rc = 0;
  while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
  }
  return rc;
}

bool same_entry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder just made at `path` and opened as `fd`: a folder of this user, closed to everyone
// else as it was made, still named `path`. Anything else was planted in its place.
bool is_the_folder_made(int fd, const fs::path& path) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && S_ISDIR(opened.st_mode) && opened.st_uid == ::geteuid()
         && (opened.st_mode & 077) == 0 && ::lstat(path.c_str(), &named) == 0
         && same_entry(opened, named);
}

}  // namespace

std::expected<OwnedPath, std::string> OwnedPath::create(const fs::path& path, Kind kind) {
  // Another instance's sweep can remove the path between its creation and our lock (or, for a
  // folder, between mkdir and open); it is then made again: the sweep is over once we hold the
  // lock.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = -1;
    if (kind == Kind::File) {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) return std::unexpected(system_text(errno));
    } else {
      if (::mkdir(path.c_str(), 0700) != 0) return std::unexpected(system_text(errno));
      fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;
      if (fd < 0) return std::unexpected(system_text(errno));
      if (!is_the_folder_made(fd, path)) {
        ::close(fd);  // not ours to remove
        return std::unexpected(system_text(EEXIST));
      }
    }
    // Without the lock, the path would look left behind to every other instance, and what a
    // killed run leaves in it would never be swept: no lock, no path.
    if (lock(fd, LOCK_EX) != 0) {
      const int error = errno;
      ::close(fd);
      remove_path(path);
      return std::unexpected(system_text(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return OwnedPath(path, fd);
    ::close(fd);  // swept before we held it
  }
  return std::unexpected(system_text(ENOENT));
}

OwnedPath::OwnedPath(OwnedPath&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(other.m_handle) {
  other.m_handle = -1;
}

OwnedPath::~OwnedPath() {
  if (m_handle < 0) return;
  remove_path(m_path);
  ::close(static_cast<int>(m_handle));
}

std::expected<void, std::string> OwnedPath::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(static_cast<int>(m_handle), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(system_text(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void remove_if_unowned(const fs::path& path) {
  // Only this user's own files and folders: another user's entry (a huge tree, a mount) is not
  // ours to walk, and links, devices and pipes are never opened.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || named.st_uid != ::geteuid()
      || !(S_ISREG(named.st_mode) || S_ISDIR(named.st_mode)))
    return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  // Held while removing, so that its creator, if it is just being made, sees it go and makes it
  // again.
  if (lock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && same_entry(opened, named))
    remove_path(path);
  ::close(fd);
}

}  // namespace zelq
