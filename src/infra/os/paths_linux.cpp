/*
 * Supplies the Linux-only parts of the locations. These are the folder names below $HOME, the
 * resource folder found from the executable's path in /proc/self/exe, and the installed app, which
 * self_contained_folder judges.
 */
#include <system_error>

#include "config/identity.hpp"
#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

fs::path app_data_below_home() {
  return fs::path(".local") / "share";
}

fs::path cache_below_home() {
  return ".cache";
}

std::expected<fs::path, std::string> shipped_resource_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected("no se pudo localizar el ejecutable: " + ec.message());
  const fs::path beside = exe.parent_path() / "resources";
  const fs::path installed = exe.parent_path().parent_path() / "share" / config::package_name;
  // The folder beside the executable comes first. For /usr/bin/x, the search tries
  // /usr/bin/resources and then /usr/share/zelq-tv-install.
  for (const fs::path& dir : {beside, installed}) {
    if (fs::is_directory(dir, ec)) return dir;
  }
  // Only the first candidate is named in the failure.
  return std::unexpected("no se encontró la carpeta de recursos: " + beside.string());
}

InstalledApp installed_app() {
  std::error_code ec;
  // A failed link read leaves an empty path, which self_contained_folder rejects.
  return self_contained_folder(fs::read_symlink("/proc/self/exe", ec));
}

}  // namespace zelq::paths::platform
