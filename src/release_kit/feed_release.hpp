// A television feed's release: the package where its URL says, the manifest naming it (its
// SHA-256 computed here, "published" now) and the manifest's Ed25519 signature over its exact
// bytes, then all of it read back and verified as the installer verifies it.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "release_kit/key_dir.hpp"

namespace zelq::release_kit {

struct FeedRelease {
  KeyDir keys;
  std::string brand;  // "webos" or "samsung": the feed's folder
  std::filesystem::path package;
  std::string url;  // where the package is published: https:// and a plain path
  std::string version;
  std::string app_id;
  std::optional<std::string> notes;
  std::optional<std::string> published;  // RFC 3339; now when not given
  std::filesystem::path out;             // the site's folder
  bool force = false;
};

struct FeedMade {
  std::filesystem::path manifest, package;
  std::string published;
};

// Writes ROOT/<brand>/latest.json and latest.json.sig and the package below ROOT at the URL's
// path. Refused before anything is written: an unknown brand, an app id the installer would not
// take, a URL that is not https:// or not a plain path or names a file the kit writes itself
// (is_kit_file), a missing package, an output that exists without `force`, a "published" more
// than release::published_ahead_limit ahead of this machine's clock, and one older than that
// of the manifest already there (installers that have seen that one would refuse this one as a
// replay) unless that one is itself dated ahead of the clock (then `warn` is told).
// (Refused; an existing output: Exists.) feed.key's passphrase is asked of `passphrase` when the
// key is encrypted.
std::expected<FeedMade, KitFailure> make_feed_release(const FeedRelease& release,
                                                      const PassphraseSource& passphrase,
                                                      const Warn& warn);

}  // namespace zelq::release_kit
