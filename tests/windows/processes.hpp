// Whether a Windows process a test started (by id) has ended.
#pragma once

#include <chrono>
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

}  // namespace zelq::test
