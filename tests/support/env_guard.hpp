// Sets or unsets an environment variable for the life of the guard.
#pragma once

#include <optional>
#include <string>

namespace zelq::test {

class EnvGuard {
 public:
  EnvGuard(std::string name, std::optional<std::string> value);
  ~EnvGuard();
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_saved;
};

}  // namespace zelq::test
