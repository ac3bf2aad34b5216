// Windows: the update is the downloaded installer, which its install step takes as bytes
// (updater_platform_windows.cpp); the download is a file. The installer decides what it replaces.
#include "app/updater/self_updater.hpp"
#include "infra/os/files.hpp"

namespace zelq::app::updater {

std::expected<void, std::string> install_package(std::string_view package,
                                                 const SelfUpdaterSettings& settings);

std::expected<void, std::string> install_package(const std::filesystem::path& package,
                                                 const SelfUpdaterSettings& settings) {
  auto bytes = files::read_all(package);
  if (!bytes) return std::unexpected("the update cannot be read: " + bytes.error());
  return install_package(std::string_view(*bytes), settings);
}

}  // namespace zelq::app::updater
