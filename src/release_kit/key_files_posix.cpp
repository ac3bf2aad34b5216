/*
 * POSIX answers to the kit's two questions about secrets: stat gives a key file's permission bits,
 * and read takes a passphrase line from a descriptor one byte at a time.
 */
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "release_kit/key_files.hpp"

namespace zelq::release_kit {

std::optional<std::string> loose_access(const std::filesystem::path& file) {
  struct stat st {};
  // Nothing is reported when stat fails or when no group or other bit is set; a file at 0640
  // yields "mode 0640".
  if (::stat(file.c_str(), &st) != 0 || (st.st_mode & 077) == 0) return std::nullopt;
  char mode[16];
  std::snprintf(mode, sizeof mode, "mode %04o", static_cast<unsigned>(st.st_mode & 07777));
  return mode;
}

std::expected<SecretText, std::string> read_passphrase(int fd) {
  SecretText line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);  // one byte at a time: nothing past the line is taken
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(std::generic_category().message(errno));
    if (n == 0 || c == '\n') break;
    line.push_back(c);
  }
  if (line.view().ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace zelq::release_kit
