#include <cerrno>
#include <sys/stat.h>

#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

std::error_code platform::make_private_dir(const fs::path& dir, IfExists if_exists) {
  if (::mkdir(dir.c_str(), 0700) == 0) return {};
  const int err = errno;
  struct stat st {};
  if (err != EEXIST || if_exists == IfExists::Fail || ::stat(dir.c_str(), &st) != 0
      || !S_ISDIR(st.st_mode))
    return {err, std::generic_category()};
  if (if_exists == IfExists::MakePrivate && (st.st_mode & 077) != 0
      && ::chmod(dir.c_str(), 0700) != 0)
    return {errno, std::generic_category()};
  return {};
}

}  // namespace zelq
