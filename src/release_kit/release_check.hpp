// Checking a release as the installer will, before anyone else does: the television feeds
// (signature, manifest, the package they name and its digest) with feed.pub, and the installer's
// update document (each platform's package, its signature and the name it was signed under, and
// whether it is a folder the installer would take as its own) with update.pub, through the
// installer's own verification code. The release is a folder that is the
// whole site (each URL's path looked up below it) or a live host.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "release_kit/key_dir.hpp"

namespace zelq::release_kit {

struct ReleaseCheck {
  KeyDir keys;
  std::optional<std::string> current;       // the update must be newer than this installer version
  std::string target;                       // a folder, or https://HOST[:PORT]
  std::optional<std::filesystem::path> ca;  // a PEM trusted besides the system's certificates
};

// Writes one line per file to `out`: "<file>: ok ...", "<file>: absent (not checked)" or
// "<file>: " and the installer's own words for what it refuses. True when everything present
// holds and something was there to check. A failure to start (keys that cannot be read, a
// version or CA that cannot be used, a target that is neither) is the error.
std::expected<bool, KitFailure> check_release(const ReleaseCheck& check, std::ostream& out);

}  // namespace zelq::release_kit
