#include "support/env_guard.hpp"

#include <cstdlib>

namespace zelq::test {
namespace {
void set(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name.c_str());
}
}  // namespace

EnvGuard::EnvGuard(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  if (const char* old = std::getenv(m_name.c_str())) m_saved = old;
  set(m_name, value);
}

EnvGuard::~EnvGuard() {
  set(m_name, m_saved);
}

}  // namespace zelq::test
