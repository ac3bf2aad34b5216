/*
 * Checks a package against the SHA-256 that its JSON manifest names, and reads the shipped Samsung
 * version from version.txt, with a built-in fallback.
 */
#include "infra/payload.hpp"

#include "domain/install_outcome.hpp"
#include "domain/text.hpp"
#include "infra/crypto.hpp"
#include "infra/files.hpp"
#include "infra/json.hpp"

namespace zelq::payload {
std::expected<bool, std::string> PayloadVerifier::verify(const std::filesystem::path& package,
                                                         const std::filesystem::path& manifest) {
  auto text = files::read_utf8(manifest);
  if (!text) return std::unexpected(text.error());
  auto value = json::parse_unique(*text);
  if (!value) return std::unexpected(value.error());
  const std::string* app_id = json::string_member(*value, "appId");
  const std::string* sha256 = json::string_member(*value, "sha256");
  // appId must be a string but is compared with nothing here; only the digest decides the result.
  if (app_id == nullptr || sha256 == nullptr)
    return std::unexpected(std::string("manifest.json: \"appId\" and \"sha256\" must be strings"));
  auto digest = crypto::sha256_file(package);
  if (!digest) return std::unexpected(digest.error());
  // A match gives true and a mismatch false; every read, parse or hashing failure is an error
  // instead.
  return crypto::digest_matches(*digest, *sha256);
}

std::string shipped_samsung_version(const std::filesystem::path& samsung_dir) {
  auto text = files::read_utf8(samsung_dir / "version.txt");
  if (!text) return std::string(bundled_version);
  const std::string_view version = trim_unicode(*text);
  // A missing or unreadable file, or one that trims to nothing, yields bundled_version.
  return version.empty() ? std::string(bundled_version) : std::string(version);
}

}  // namespace zelq::payload
