#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

#include "app/updater/archive_install.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::app::updater {

namespace fs = std::filesystem;

std::expected<void, std::string> swap_folders(const fs::path& fresh, const fs::path& current) {
  // One step: there is no moment without a runnable version at `current`.
  if (::syscall(SYS_renameat2, AT_FDCWD, fresh.c_str(), AT_FDCWD, current.c_str(), RENAME_EXCHANGE)
      == 0)
    return {};
  if (errno != EINVAL && errno != ENOSYS)
    return std::unexpected(std::generic_category().message(errno));
  // A file system that cannot exchange: two renames, the first undone if the second fails.
  std::error_code ec;
  const fs::path aside =
      current.parent_path() / (current.filename().string() + ".old-" + new_uuid_v4());
  fs::rename(current, aside, ec);
  if (ec) return std::unexpected(ec.message());
  fs::rename(fresh, current, ec);
  if (ec) {
    std::error_code ignored;
    fs::rename(aside, current, ignored);
    return std::unexpected(ec.message());
  }
  fs::rename(aside, fresh, ec);  // where the caller removes what it unpacked
  return {};
}

}  // namespace zelq::app::updater
