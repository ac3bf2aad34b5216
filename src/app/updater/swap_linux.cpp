#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

#include "app/updater/archive_install.hpp"
#include "infra/os/app_folder.hpp"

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
  // A kill between the two renames leaves no folder at `current`; the next start puts `aside`
  // back (app_folder::restore_if_missing), or sweeps it once `current` is in place.
  const auto aside_entry = app_folder::aside_name(current.filename().string());
  if (!aside_entry) return std::unexpected(aside_entry.error());
  const fs::path aside = current.parent_path() / *aside_entry;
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
