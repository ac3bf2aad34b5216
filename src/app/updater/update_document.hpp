// The installer's own update document, served at https://HOST/webos/installer/latest.json.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "app/updater/semver.hpp"

namespace zelq::app::updater {

struct UpdateOffer {
  std::string version_text;  // as offered, without leading "v"
  SemVer version;
  std::string notes;
  std::string url;        // https only
  std::string signature;  // Base64 text of the .minisig file
};

// The platform's key in the document's "platforms": "linux-x86_64", "darwin-aarch64", ...
std::string_view platform_key();

// The file name under which a release of `version` for this platform is signed:
// "zelq-tv-install-0.3.1-linux-x86_64.tar.gz" (the archive of the application folder; macOS:
// "...-darwin-aarch64.app.tar.gz", the bundle; Windows: "...-windows-x86_64-setup.exe", the installer).
std::string package_file_name(std::string_view version);

// "version" (or "name"), optional "notes" and "pub_date" (RFC 3339), then "url" and
// "signature" from platforms[`platform`] when "platforms" is given, else from the top level.
std::expected<UpdateOffer, std::string> parse_update_document(std::string_view text,
                                                              std::string_view platform);

}  // namespace zelq::app::updater
