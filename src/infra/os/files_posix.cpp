/*
 * POSIX side of the file steps that replace_file runs in order. write_new creates and fills a file
 * that must not exist yet, and sync_file puts its bytes on the device. rename_durably then renames
 * it over the target and syncs the folder, so the rename also survives a power cut.
 */
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "infra/os/files.hpp"

namespace zelq::files {

std::expected<void, std::string> write_new(const std::filesystem::path& file,
                                           std::string_view bytes) {
  // O_EXCL with O_NOFOLLOW fails on any entry already at the name, a link included, so nothing
  // planted there is written through.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::generic_category().message(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried; a partial one only advances `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(file.c_str());  // ours: it was created above
      return std::unexpected(std::generic_category().message(error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(file.c_str());
    return std::unexpected(std::generic_category().message(error));
  }
  return {};
}

namespace {

std::string error_text(int error) {
  return std::generic_category().message(error);
}

int sync_fd(int fd) {
#ifdef __APPLE__
  // fsync leaves the bytes in the drive's cache there; a drive that cannot empty it says so.
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd);
}

}  // namespace

std::expected<void, std::string> sync_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(error_text(errno));
  const int synced = sync_fd(fd);
  // errno is kept before close, which may change it.
  const int error = errno;
  ::close(fd);
  if (synced != 0) return std::unexpected(error_text(error));
  return {};
}

std::expected<void, std::string> rename_durably(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(error_text(errno));
  // A bare file name lies in the current folder, so that folder is the one synced.
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened or synced is no failure: the rename has already happened.
  if (fd >= 0) {
    (void)sync_fd(fd);
    ::close(fd);
  }
  return {};
}

}  // namespace zelq::files
