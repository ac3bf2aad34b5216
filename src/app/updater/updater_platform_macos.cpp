#include <mach-o/dyld.h>
#include <pthread.h>
#include <spawn.h>
#include <stdio.h>
#include <vector>

#include "app/updater/archive_install.hpp"
#include "app/updater/self_updater.hpp"

extern char** environ;

namespace zelq::app::updater {

namespace fs = std::filesystem;

// The package is a .app.tar.gz: the bundle, replaced the same way as a Linux folder. The bundle
// is the unit, and its identifier makes it the program's own.
const app_folder::Check own_folder_check = app_folder::check_bundle;

std::expected<void, UpdateFailure> relaunch(const SelfUpdaterSettings& s) {
  const std::string open = "/usr/bin/open";
  const std::string bundle = s.app_dir.string();
  char* argv[] = {const_cast<char*>(open.c_str()), const_cast<char*>("-n"),
                  const_cast<char*>(bundle.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, open.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0)
    return std::unexpected(
        update_failure(UpdateFault::System, std::generic_category().message(rc)));
  return {};
}

// pthread_chdir_np: macOS 10.12 and later.
std::error_code enter_folder_alone(const fs::path& dir) {
  if (::pthread_chdir_np(dir.c_str()) != 0) return {errno, std::generic_category()};
  return {};
}

std::expected<void, std::string> swap_folders(const fs::path& fresh, const fs::path& current) {
  if (::renamex_np(fresh.c_str(), current.c_str(), RENAME_SWAP) != 0)
    return std::unexpected(std::generic_category().message(errno));
  return {};
}

}  // namespace zelq::app::updater
