/*
 * Changes the calling thread's working folder alone: unshare(CLONE_FS) gives it a private copy
 * first, so other threads keep theirs.
 */
#include <cerrno>
#include <sched.h>
#include <unistd.h>

#include "app/updater/archive_install.hpp"

namespace zelq::app::updater {

std::error_code enter_folder_alone(const std::filesystem::path& dir) {
  if (::unshare(CLONE_FS) != 0 || ::chdir(dir.c_str()) != 0)
    return {errno, std::generic_category()};
  return {};
}

}  // namespace zelq::app::updater
