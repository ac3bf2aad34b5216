// windows.h first: shellapi.h needs its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "app/updater/self_updater.hpp"
#include "infra/os/files.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::app::updater {

namespace fs = std::filesystem;

// The package is the installer itself; it replaces the program in its passive mode.
std::expected<void, std::string> install_package(std::string_view package,
                                                 const SelfUpdaterSettings&) {
  const fs::path installer = paths::temp_dir() / ("zelq-update-" + new_uuid_v4() + ".exe");
  if (auto written = files::write_new(installer, package); !written) return written;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = installer.c_str();
  info.lpParameters = L"/PASSIVE";
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    fs::remove(installer);
    return std::unexpected(std::system_category().message(static_cast<int>(GetLastError())));
  }
  return {};
}

std::expected<void, std::string> relaunch(const SelfUpdaterSettings& s) {
  const fs::path program = s.app_dir / s.executable;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &process))
    return std::unexpected(std::system_category().message(static_cast<int>(GetLastError())));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace zelq::app::updater
