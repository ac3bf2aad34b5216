// The operating-system part of the locations; one implementation file per platform.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "infra/os/paths.hpp"

namespace zelq::paths::platform {

std::optional<std::filesystem::path> app_data_base();
// Linux and macOS: where below $HOME the per-user application data goes.
std::filesystem::path app_data_below_home();
std::expected<std::filesystem::path, std::string> shipped_resource_dir();
std::filesystem::path temp_dir();
// Linux and macOS: $XDG_RUNTIME_DIR when it is set to an absolute path, not yet checked; Windows:
// none.
std::optional<std::filesystem::path> runtime_dir();
// Linux and macOS: $HOME/cache_below_home(), absent as app_data_base is; Windows: none.
std::optional<std::filesystem::path> cache_dir();
// Linux and macOS: where below $HOME the per-user caches go.
std::filesystem::path cache_below_home();
// What tells this user's folders in a shared folder apart: "-<user id>" (Windows: nothing, its
// temporary folder is the user's own).
std::string user_suffix();
InstalledApp installed_app();

}  // namespace zelq::paths::platform
