/*
 * Checks the packages shipped with the installer against the SHA-256 in their JSON manifest, and
 * reads the shipped Samsung version. Both checks first read the manifest through manifest_digest,
 * then hash the package with crypto::sha256_file. The copy variant hands each hashed piece to the
 * caller's sink as it passes, so the sink ends up with exactly the bytes whose digest is compared.
 */
#include "infra/release/payload.hpp"

#include "domain/install_outcome.hpp"
#include "domain/text.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/os/files.hpp"

namespace zelq::release {
namespace {

// The "sha256" of the shipped manifest, which must also name an "appId".
std::expected<std::string, std::string> manifest_digest(const std::filesystem::path& manifest) {
  auto text = files::read_utf8(manifest);
  if (!text) return std::unexpected(text.error());
  auto value = json::parse_unique(*text);
  if (!value) return std::unexpected(value.error());
  const std::string* app_id = json::string_member(*value, "appId");
  const std::string* sha256 = json::string_member(*value, "sha256");
  // "appId" must be present as a string, but its value is not compared with anything here.
  if (app_id == nullptr || sha256 == nullptr)
    return std::unexpected(std::string("manifest.json: \"appId\" and \"sha256\" must be strings"));
  return *sha256;
}

}  // namespace

std::expected<bool, std::string> verify_shipped_package(const std::filesystem::path& package,
                                                        const std::filesystem::path& manifest) {
  auto sha256 = manifest_digest(manifest);
  if (!sha256) return std::unexpected(sha256.error());
  auto digest = crypto::sha256_file(package);
  if (!digest) return std::unexpected(digest.error());
  return crypto::digest_matches(*digest, *sha256);
}

std::expected<void, std::string> copy_shipped_package(
    const std::filesystem::path& package, const std::filesystem::path& manifest,
    const std::function<bool(std::string_view)>& sink) {
  auto sha256 = manifest_digest(manifest);
  if (!sha256) return std::unexpected(sha256.error());
  bool refused = false;
  // Once the sink refuses a piece, `refused` stays true and the short-circuit keeps the sink from
  // being called again. Every later piece then reports false to sha256_file.
  auto digest = crypto::sha256_file(package, [&](std::string_view piece) {
    refused = refused || !sink(piece);
    return !refused;
  });
  // A refusal is checked before the hashing error, so a sink failure is reported as a write
  // failure even when sha256_file also failed.
  if (refused) return std::unexpected(std::string("the copy could not be written"));
  if (!digest) return std::unexpected(digest.error());
  // The mismatch is known only after every piece has already reached the sink, so the caller must
  // discard what it received.
  if (!crypto::digest_matches(*digest, *sha256))
    return std::unexpected(std::string("the package does not match its manifest"));
  return {};
}

std::string shipped_samsung_version(const std::filesystem::path& samsung_dir) {
  auto text = files::read_utf8(samsung_dir / "version.txt");
  if (!text) return std::string(bundled_version);
  const std::string_view version = trim_unicode(*text);
  // Trimming first means a file holding only white space counts as blank and falls back to
  // bundled_version.
  return version.empty() ? std::string(bundled_version) : std::string(version);
}

}  // namespace zelq::release
