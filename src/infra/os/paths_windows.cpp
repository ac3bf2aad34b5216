#include <knownfolders.h>
#include <shlobj.h>
#include <vector>
#include <windows.h>

#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

std::optional<fs::path> app_data_base() {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
  std::optional<fs::path> out;
  if (SUCCEEDED(hr)) out = fs::path(raw);
  CoTaskMemFree(raw);
  return out;
}

std::expected<fs::path, std::string> shipped_resource_dir() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size())
    return std::unexpected(std::string("no se pudo localizar el ejecutable"));
  const fs::path dir = fs::path(std::wstring(buffer.data(), n)).parent_path() / "resources";
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return dir;
  return std::unexpected("no se encontró la carpeta de recursos: " + dir.string());
}

// The installer replaces the program; the folder is where it is started again from.
InstalledApp installed_app() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  const fs::path exe(std::wstring(buffer.data(), n));
  return InstalledApp{.app_dir = exe.parent_path(), .executable = exe.filename().string()};
}

fs::path temp_dir() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  return n == 0 ? fs::path(L".") : fs::path(std::wstring(buffer, n));
}

}  // namespace zelq::paths::platform
