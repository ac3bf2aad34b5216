#include <cstdlib>
#include <unistd.h>

#include "domain/text.hpp"
#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

// Absent when HOME is unset or not valid UTF-8.
std::optional<fs::path> app_data_base() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !is_valid_utf8(home)) return std::nullopt;
  return fs::path(home) / app_data_below_home();
}

fs::path temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  return fs::path(dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
}

std::string user_suffix() {
  std::string suffix = "-";
  suffix += std::to_string(::geteuid());  // not "-" + ...: g++ 12 warns falsely (-Wrestrict)
  return suffix;
}

}  // namespace zelq::paths::platform
