// A test's own place for the program's data folder: HOME on Linux and macOS, %APPDATA% on
// Windows, both set below one folder the test owns, so that no test reads or writes the user's.
#pragma once

#include <filesystem>

#include "support/child.hpp"
#include "support/env_guard.hpp"

namespace zelq::test {

// The variables that place the data folder below `home`, for a child's environment.
EnvList data_home_env(const std::filesystem::path& home);

// The data folder ("ZELQ TV INSTALL") the program uses with data_home_env(home).
std::filesystem::path data_folder(const std::filesystem::path& home);

// data_home_env(home) set in this process for the life of the guard.
class DataHomeGuard {
 public:
  explicit DataHomeGuard(const std::filesystem::path& home);

 private:
  EnvGuard m_home, m_appdata;
};

}  // namespace zelq::test
