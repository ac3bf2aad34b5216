// Windows processes a test starts or waits for.
#pragma once

#include <chrono>
#include <string>
#include <windows.h>

namespace zelq::test {

// Whether process `pid` ends within `limit` (or is gone already).
inline bool ends_within(DWORD pid, std::chrono::milliseconds limit) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;
  const bool ended =
      ::WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Runs `command_line` as Explorer would, in no job of the test's, and returns its exit code once
// it has ended, or -1 when it could not start or did not end within `limit`. For a program that
// goes on in another process after it exits (an NSIS uninstaller runs on from a copy of itself):
// run_child ends everything its child started as soon as the child ends.
inline int run_unconfined(std::wstring command_line, std::chrono::milliseconds limit) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return -1;
  ::CloseHandle(info.hThread);
  DWORD code = 0;
  const bool ended =
      ::WaitForSingleObject(info.hProcess, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  if (ended) ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  return ended ? static_cast<int>(code) : -1;
}

}  // namespace zelq::test
