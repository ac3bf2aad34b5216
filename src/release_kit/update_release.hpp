// The installer's own update: its packages under webos/installer/, each signed with minisign
// under its own file name (minisign's default trusted comment), and the update document that
// offers them, one entry per platform; then all of it read back and verified as each platform's
// installer verifies its update.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "release_kit/key_dir.hpp"

namespace zelq::release_kit {

struct UpdateRelease {
  KeyDir keys;
  std::string version;  // semantic version, written without a leading "v"
  std::optional<std::string> notes;
  std::string url_base;  // https://HOST[:PORT]; the packages are at URL-BASE/webos/installer/<file>
  std::filesystem::path out;
  std::vector<std::filesystem::path> packages;  // named as release::package_file_name
  bool force = false;
};

struct UpdateMade {
  std::filesystem::path document;
  std::vector<std::string> platforms;
};

// Refused before anything is written: a version that is not semantic, a URL base that is not
// https://, a package that is missing or whose name is not that of a platform's package of
// exactly this version (or names a platform twice) or that the installer would not take as its
// folder (check_package_folder) (all Refused), and an output that exists without `force` (Exists).
std::expected<UpdateMade, KitFailure> make_update_release(const UpdateRelease& release,
                                                          const PassphraseSource& passphrase,
                                                          const Warn& warn);

}  // namespace zelq::release_kit
