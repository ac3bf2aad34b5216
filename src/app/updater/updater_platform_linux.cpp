#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "app/updater/archive_install.hpp"
#include "app/updater/self_updater.hpp"

extern char** environ;

namespace zelq::app::updater {

namespace fs = std::filesystem;

// The package is a .tar.gz of the application folder, which its mark makes the program's own.
const app_folder::Check own_folder_check = app_folder::check_listed;

std::expected<void, UpdateFailure> relaunch(const SelfUpdaterSettings& s) {
  const std::string program = (s.app_dir / s.executable).string();
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own session: it must outlive this process, which ends right after.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0)
    return std::unexpected(
        update_failure(UpdateFault::System, std::generic_category().message(rc)));
  return {};
}

}  // namespace zelq::app::updater
