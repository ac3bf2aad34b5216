// A Windows update is the signed setup program, run in its passive mode: it waits for this program
// to end, replaces the installation folder, and starts the new version itself.
//
// Between the signature check and the start, nobody may change or swap the file, nor plant a DLL
// beside it for the setup program to load: it goes into a folder of its own that only this user
// may open, and it is held open without write or delete sharing until it has started, its bytes
// read back through that handle and compared with the verified ones. The folder stays behind
// while the setup program runs; a later start of the program removes it (sweep_leftovers).
// windows.h first: shellapi.h needs its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <system_error>

#include "app/updater/self_updater.hpp"
#include "app/updater/setup_program_windows.hpp"
#include "infra/os/files.hpp"
#include "infra/os/handle_windows.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::app::updater {

namespace fs = std::filesystem;

namespace {

// `file`, opened for reading; nobody else may write, rename or delete it while it is open.
Handle hold(const fs::path& file) {
  return Handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Whether the file `held` (at its start) holds exactly `expected`.
bool holds(HANDLE held, std::string_view expected) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(held, &size)
      || static_cast<std::uint64_t>(size.QuadPart) != static_cast<std::uint64_t>(expected.size()))
    return false;
  std::string chunk(1 << 20, '\0');
  std::size_t at = 0;
  while (at < expected.size()) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min(chunk.size(), expected.size() - at));
    if (!::ReadFile(held, chunk.data(), want, &n, nullptr) || n == 0) return false;
    if (expected.substr(at, n) != std::string_view(chunk.data(), n)) return false;
    at += n;
  }
  return true;
}

// Starts `program` with `arguments` as the shell would (a setup program that asks for elevation
// gets the consent prompt); returns once it has started.
std::expected<void, UpdateFailure> start(const fs::path& program, const wchar_t* arguments) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpFile = program.c_str();
  info.lpParameters = arguments;
  info.lpDirectory = program.parent_path().c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info))
    return std::unexpected(update_failure(UpdateFault::System, last_error_text()));
  if (info.hProcess) ::CloseHandle(info.hProcess);
  return {};
}

}  // namespace

std::expected<void, UpdateFailure> start_held_setup_program(const fs::path& installer,
                                                            std::string_view verified) {
  const Handle held = hold(installer);
  if (!held) return std::unexpected(update_failure(UpdateFault::Storage, last_error_text()));
  if (!holds(held.get(), verified))
    return std::unexpected(
        update_failure(UpdateFault::Changed, "the installer was changed before it could start"));
  return start(installer, L"/PASSIVE");
}

std::expected<void, UpdateFailure> run_setup_program(std::string_view verified) {
  const auto uuid = uuid_v4();
  if (!uuid) return std::unexpected(update_failure(UpdateFault::System, uuid.error()));
  const fs::path folder = paths::temp_dir() / ("zelq-update-" + *uuid);
  if (const std::error_code ec = create_private_dir(folder, IfExists::Fail))
    return std::unexpected(update_failure(UpdateFault::Storage, ec.message()));
  const fs::path installer = folder / "zelq-tv-install-setup.exe";
  std::expected<void, UpdateFailure> started;
  if (auto written = files::write_new(installer, verified); !written)
    started = std::unexpected(update_failure(UpdateFault::Storage, std::move(written.error())));
  else
    started = start_held_setup_program(installer, verified);
  if (!started) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return started;
}

// The setup program starts the new version once it has replaced this one: starting anything here
// would race it. This program only has to end, which the caller does.
std::expected<void, UpdateFailure> relaunch(const SelfUpdaterSettings&) {
  return {};
}

}  // namespace zelq::app::updater
