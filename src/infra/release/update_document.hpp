// The installer's own update: the document served at https://HOST/webos/installer/latest.json,
// the platforms it names, and the check of a downloaded package against the offer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "infra/crypto/crypto.hpp"
#include "infra/release/semver.hpp"

namespace zelq::release {

// The largest installer package accepted: a few times today's (about 35 MiB), so that the program
// can grow without a change here. The transfer's own deadline derives from it (http::Timeouts:
// 60 s plus the cap at 32 KiB/s, about 70 minutes); the page lets the user go on long before.
// The release kit's check holds packages to it too.
inline constexpr std::size_t installer_cap = std::size_t{128} << 20;

struct UpdateOffer {
  std::string version_text;  // as offered, without leading "v"
  SemVer version;
  std::string notes;
  std::string url;        // https only
  std::string signature;  // Base64 text of the .minisig file
};

// A platform the installer is built for: its key in the document's "platforms", and how its
// update package is named after the version.
struct UpdatePlatform {
  std::string_view key;     // "linux-x86_64", "darwin-aarch64", ...
  std::string_view suffix;  // ".tar.gz": the application folder; ".app.tar.gz": the bundle;
                            // "-setup.exe": the installer
};
inline constexpr std::array<UpdatePlatform, 5> update_platforms = {{
    {"linux-x86_64", ".tar.gz"},
    {"linux-aarch64", ".tar.gz"},
    {"darwin-x86_64", ".app.tar.gz"},
    {"darwin-aarch64", ".app.tar.gz"},
    {"windows-x86_64", "-setup.exe"},
}};

// This build's platform key.
std::string_view platform_key();

// The file name under which a release of `version` for `platform` (a key of update_platforms) is
// signed: "zelq-tv-install-0.3.1-linux-x86_64.tar.gz", "...-darwin-aarch64.app.tar.gz",
// "...-windows-x86_64-setup.exe". Empty for an unknown platform.
std::string package_file_name(std::string_view version, std::string_view platform);
// The same for this build's platform.
std::string package_file_name(std::string_view version);

// The platform whose package of `version` is named `file_name`; nullopt when none is.
std::optional<std::string_view> platform_of_package(std::string_view file_name,
                                                    std::string_view version);

// "version" (or "name"), optional "notes" and "pub_date" (RFC 3339), then "url" and
// "signature" from platforms[`platform`] when "platforms" is given, else from the top level.
std::expected<UpdateOffer, std::string> parse_update_document(std::string_view text,
                                                              std::string_view platform);

// Whether `package` is what `offer` promises to `platform`: its signature verifies with the
// minisign key of `public_key_file`, and the signed trusted comment names the package of
// `platform` of exactly the offered version. The document that made the offer is not signed; the
// name in the signature is, so an old signed build cannot come back as a newer one, nor another
// platform's in this one's place. The failure says which check failed.
std::expected<void, std::string> verify_update_package(std::string_view package,
                                                       const UpdateOffer& offer,
                                                       std::string_view public_key_file,
                                                       std::string_view platform);

// As verify_update_package, for the package the open `file` holds from where it stands to its
// end (read in pieces when the signature is prehashed, as minisign makes them). Success gives the
// BLAKE2b-512 of the bytes that were verified: a later read of the file counts only when it gets
// those bytes again, since the file may change in between.
std::expected<crypto::Blake2b512Digest, std::string> verify_update_package_file(
    std::FILE* file, const UpdateOffer& offer, std::string_view public_key_file,
    std::string_view platform);

}  // namespace zelq::release
