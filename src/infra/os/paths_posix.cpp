/*
 * Holds the parts shared by Linux and macOS. The data and cache folders come from HOME plus each
 * platform's below_home name. The temporary and runtime folders come from environment variables,
 * and the user suffix from the effective user id.
 */
#include <cstdlib>
#include <unistd.h>

#include "domain/text.hpp"
#include "infra/os/paths_platform.hpp"

namespace zelq::paths::platform {

namespace fs = std::filesystem;

namespace {

// Absent when HOME is unset or not valid UTF-8.
std::optional<fs::path> home_dir() {
  const char* home = std::getenv("HOME");
  // Because app_data_base and cache_dir both go through this, they are absent together.
  if (home == nullptr || !is_valid_utf8(home)) return std::nullopt;
  return fs::path(home);
}

}  // namespace

std::optional<fs::path> app_data_base() {
  const auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / app_data_below_home();
}

fs::path temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  return fs::path(dir != nullptr && dir[0] != '\0' ? dir : "/tmp");
}

std::optional<fs::path> runtime_dir() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || dir[0] != '/') return std::nullopt;  // unset, empty or relative: none
  return fs::path(dir);
}

std::optional<fs::path> cache_dir() {
  const auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / cache_below_home();
}

std::string user_suffix() {
  std::string suffix = "-";
  // This is the effective id, the same one is_private_dir compares ownership against. For euid
  // 1000 it gives "-1000".
  suffix += std::to_string(::geteuid());  // not "-" + ...: g++ 12 warns falsely (-Wrestrict)
  return suffix;
}

}  // namespace zelq::paths::platform
