/*
 * Places a test's program data below a home folder of its own: data_home_env gives a child the
 * variables that move the data there, DataHomeGuard sets the same two in this process for its
 * lifetime, and data_folder gives the path the data folder then has on the platform being built.
 */
#include "support/data_home.hpp"

#include "config/identity.hpp"
#include "infra/os/paths.hpp"

namespace zelq::test {

namespace fs = std::filesystem;

namespace {

fs::path appdata(const fs::path& home) {
  return home / "AppData" / "Roaming";
}

}  // namespace

EnvList data_home_env(const fs::path& home) {
  return {{"HOME", paths::to_text(home)}, {"APPDATA", paths::to_text(appdata(home))}};
}

// Only the path depends on the platform; data_home_env and DataHomeGuard set both HOME and APPDATA
// everywhere, so one environment serves every platform.
fs::path data_folder(const fs::path& home) {
  const fs::path name{std::string(config::product_name)};
#if defined(_WIN32)
  return appdata(home) / name;
#elif defined(__APPLE__)
  return home / "Library" / "Application Support" / name;
#else
  return home / ".local" / "share" / name;
#endif
}

DataHomeGuard::DataHomeGuard(const fs::path& home)
    : m_home("HOME", paths::to_text(home)), m_appdata("APPDATA", paths::to_text(appdata(home))) {}

}  // namespace zelq::test
