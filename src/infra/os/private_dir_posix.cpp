/*
 * Checks and creates owner-only folders on POSIX. mkdir with mode 0700 creates the folder, and an
 * existing entry is then judged by if_exists. The checks use lstat, so a link never counts as a
 * private folder.
 */
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

bool is_private_dir(const fs::path& dir) {
  struct stat st {};
  // Mask 077 covers the group and other permission bits: mode 0700 passes, while 0750 fails.
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
         && (st.st_mode & 077) == 0;
}

bool platform::held_by_another_user(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && st.st_uid != ::geteuid();
}

std::error_code platform::make_private_dir(const fs::path& dir, IfExists if_exists) {
  // The umask can only clear permission bits, so a new folder never gains group or other access.
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  const int err = errno;
  // errno is saved before later calls can overwrite it.
  if (err != EEXIST || if_exists == IfExists::Fail) return {err, std::generic_category()};
  if (if_exists == IfExists::AcceptOwnerOnly)
    return is_private_dir(dir) ? std::error_code()
                               : std::make_error_code(std::errc::permission_denied);
  struct stat st {};
  // stat follows links, so with Accept or MakePrivate a link to a folder is accepted, and chmod
  // below acts on its target.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {err, std::generic_category()};
  // chmod runs only when group or other bits are set.
  if (if_exists == IfExists::MakePrivate && (st.st_mode & 077) != 0
      && ::chmod(dir.c_str(), 0700) != 0)
    return {errno, std::generic_category()};
  return {};
}

}  // namespace zelq
