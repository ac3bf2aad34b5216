/*
 * Saves an environment variable's current value, sets or removes it, and on destruction puts the
 * saved value back, removing the variable again if it had none. On Windows both steps use the wide
 * environment calls; elsewhere getenv, setenv and unsetenv.
 */
#include "support/env_guard.hpp"

#include <cstdlib>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "infra/os/wide_text_windows.hpp"
#endif

namespace zelq::test {
namespace {
// A nullopt value removes the variable rather than setting it empty.
void set(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // The program reads the environment with the wide calls: set it there.
  ::SetEnvironmentVariableW(widen(name).c_str(), value ? widen(*value).c_str() : nullptr);
#else
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
#endif
}
std::optional<std::string> get(const std::string& name) {
#ifdef _WIN32
  std::vector<wchar_t> buffer(32768);
  const DWORD n = ::GetEnvironmentVariableW(widen(name).c_str(), buffer.data(),
                                            static_cast<DWORD>(buffer.size()));
  // Zero means not found; a count at or above the buffer size means the value did not fit. Both
  // give nullopt, so the destructor would then remove the variable.
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  return narrow(std::wstring_view(buffer.data(), n));
#else
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
#endif
}

}  // namespace

EnvGuard::EnvGuard(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  m_saved = get(m_name);
  set(m_name, value);
}

EnvGuard::~EnvGuard() {
  set(m_name, m_saved);
}

}  // namespace zelq::test
