/*
 * Turns Win32 error codes, given or the thread's last, into system_category codes and their texts.
 */
#include "infra/os/handle_windows.hpp"

namespace zelq {

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

std::string error_text(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

std::string last_error_text() {
  return error_text(::GetLastError());
}

}  // namespace zelq
