// Kernel handles that close themselves, and the system's texts for its error codes, for the
// Windows platform files.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <windows.h>

namespace zelq {

// A kernel handle, closed when it goes. Functions that make handles fail with either null or
// INVALID_HANDLE_VALUE, depending on the function; both make an empty Handle, so that one test
// fits every failure.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(m_handle, other.m_handle);
    return *this;
  }
  ~Handle() {
    if (m_handle) ::CloseHandle(m_handle);
  }

  explicit operator bool() const { return m_handle != nullptr; }
  HANDLE get() const { return m_handle; }
  // Gives the handle up, to an owner that closes it itself.
  HANDLE release() { return std::exchange(m_handle, nullptr); }

 private:
  HANDLE m_handle = nullptr;
};

// The calling thread's last error (GetLastError), as a system error code. Read it before any
// other system call.
std::error_code last_error();

// The system's text for `error`, a Win32 error code or an HRESULT.
std::string error_text(DWORD error);

// error_text of the calling thread's last error.
std::string last_error_text();

}  // namespace zelq
