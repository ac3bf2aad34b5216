#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "infra/os/files.hpp"

namespace zelq::files {

std::expected<void, std::string> write_new(const std::filesystem::path& file,
                                           std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::generic_category().message(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

}  // namespace zelq::files
