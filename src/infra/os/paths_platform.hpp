// The operating-system part of the locations; one implementation file per platform.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "infra/os/paths.hpp"

namespace zelq::paths::platform {

std::optional<std::filesystem::path> app_data_base();
std::expected<std::filesystem::path, std::string> shipped_resource_dir();
std::filesystem::path temp_dir();
InstalledApp installed_app();

}  // namespace zelq::paths::platform
