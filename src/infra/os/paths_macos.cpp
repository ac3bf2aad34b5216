/*
 * Supplies the macOS-only parts of the locations. These are the folder names below $HOME, plus the
 * resource folder and the installed bundle, both derived from the executable's path. The
 * executable's path is measured, read into a buffer, and resolved before its parent folders are
 * walked.
 */
#include <mach-o/dyld.h>
#include <vector>

#include "infra/os/app_folder.hpp"
#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

fs::path app_data_below_home() {
  return fs::path("Library") / "Application Support";
}

fs::path cache_below_home() {
  return fs::path("Library") / "Caches";
}

std::expected<fs::path, std::string> shipped_resource_dir() {
  uint32_t size = 0;
  // With no buffer, this call only stores the needed size in `size`.
  _NSGetExecutablePath(nullptr, &size);
  // The extra byte, zero-filled, keeps the text terminated.
  std::vector<char> buffer(size + 1, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0)
    return std::unexpected(std::string("no se pudo localizar el ejecutable"));
  std::error_code ec;
  // weakly_canonical resolves links and "..", so that the parent chain reflects where the
  // executable really lies.
  const fs::path exe = fs::weakly_canonical(fs::path(buffer.data()), ec);
  // .../X.app/Contents/MacOS/exe -> .../X.app/Contents/Resources
  const fs::path dir = exe.parent_path().parent_path() / "Resources";
  if (fs::is_directory(dir, ec)) return dir;
  return std::unexpected("no se encontró la carpeta de recursos: " + dir.string());
}

// The application folder is the bundle (X.app), three levels above the executable, when its
// identifier says it is this program's.
InstalledApp installed_app() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  _NSGetExecutablePath(buffer.data(), &size);
  std::error_code ec;
  const fs::path exe = fs::weakly_canonical(fs::path(buffer.data()), ec);
  // For /Applications/X.app/Contents/MacOS/x, this gives /Applications/X.app.
  const fs::path bundle = exe.parent_path().parent_path().parent_path();
  // An executable not directly inside a MacOS folder, or a bundle that check_bundle rejects,
  // yields an empty app_dir.
  if (ec || exe.parent_path().filename() != "MacOS"
      || !app_folder::check_bundle(bundle, app_folder::Role::Installed))
    return {};
  return InstalledApp{
      .app_dir = bundle,
      .executable = "Contents/MacOS/" + exe.filename().string(),
  };
}

}  // namespace zelq::paths::platform
