#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

// %APPDATA% (which Windows sets to the roaming AppData folder for every program), else that
// known folder itself.
std::optional<fs::path> app_data_base() {
  std::vector<wchar_t> value(32768);
  const DWORD n =
      ::GetEnvironmentVariableW(L"APPDATA", value.data(), static_cast<DWORD>(value.size()));
  if (n > 0 && n < value.size()) return fs::path(std::wstring(value.data(), n));
  PWSTR raw = nullptr;
  std::optional<fs::path> out;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw)))
    out = fs::path(raw);
  ::CoTaskMemFree(raw);
  return out;
}

namespace {

fs::path executable() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n == 0 || n >= buffer.size()) return {};
  return fs::path(std::wstring(buffer.data(), n));
}

}  // namespace

std::expected<fs::path, std::string> shipped_resource_dir() {
  const fs::path exe = executable();
  if (exe.empty()) return std::unexpected(std::string("no se pudo localizar el ejecutable"));
  const fs::path dir = exe.parent_path() / "resources";
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return dir;
  return std::unexpected("no se encontró la carpeta de recursos: " + to_text(dir));
}

// The installer replaces the program; the folder is where it is started again from.
InstalledApp installed_app() {
  const fs::path exe = executable();
  return InstalledApp{.app_dir = exe.parent_path(), .executable = to_text(exe.filename())};
}

fs::path temp_dir() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  return n == 0 ? fs::path(L".") : fs::path(std::wstring(buffer, n));
}

std::string user_suffix() {
  return {};
}

// The temporary folder is the user's own: nobody else can take a name in it first.
std::optional<fs::path> runtime_dir() {
  return std::nullopt;
}

std::optional<fs::path> cache_dir() {
  return std::nullopt;
}

}  // namespace zelq::paths::platform
