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

}  // namespace

std::expected<OwnedPath, std::string> OwnedPath::create(const fs::path& path, Kind kind) {
  // Another instance's sweep can remove the path between its creation and our lock; it is then
  // made again (the sweep is over once we hold the lock).
  for (int attempt = 0;; ++attempt) {
    int fd = -1;
    if (kind == Kind::File) {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } else if (::mkdir(path.c_str(), 0700) == 0) {
      fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) return std::unexpected(system_text(errno));
    struct stat st {};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return OwnedPath(path, fd);
    ::close(fd);
    if (attempt == 2) return std::unexpected(system_text(ENOENT));
  }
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
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {
  }, named{};
  // Held while removing, so that its creator, if it is just being made, sees it go and makes it
  // again.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
      && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
      && opened.st_ino == named.st_ino && (S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode))) {
    remove_path(path);
  }
  ::close(fd);
}

}  // namespace zelq
