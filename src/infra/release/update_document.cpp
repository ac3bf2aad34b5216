/*
 * Parses the installer's update document into an UpdateOffer and checks a downloaded package
 * against it. platform_key picks this build's key at compile time. package_file_name joins
 * config::package_name, the version, the key and the suffix from update_platforms, and
 * platform_of_package inverts that. Both verifiers decode the Base64 signature and run minisign.
 * names_the_offer then requires the trusted comment's file name to equal the name expected for the
 * offered version and platform.
 */
#include "infra/release/update_document.hpp"

#include "config/identity.hpp"
#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/release/minisign.hpp"

namespace zelq::release {
namespace {

using Result = std::expected<UpdateOffer, std::string>;

Result failure(std::string text) {
  return std::unexpected("update document: " + std::move(text));
}

}  // namespace

// Branches are tested in order, so Apple on aarch64 is matched before other Apple builds. A build
// that is neither Apple nor Windows nor aarch64 is taken as linux-x86_64.
std::string_view platform_key() {
#if defined(__APPLE__) && defined(__aarch64__)
  return "darwin-aarch64";
#elif defined(__APPLE__)
  return "darwin-x86_64";
#elif defined(_WIN32)
  return "windows-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

std::string package_file_name(std::string_view version, std::string_view platform) {
  for (const UpdatePlatform& p : update_platforms) {
    if (p.key == platform)
      return std::string(config::package_name) + "-" + std::string(version) + "-"
             + std::string(p.key) + std::string(p.suffix);
  }
  // An empty name marks an unknown platform; names_the_offer turns it into a failure.
  return {};
}

std::string package_file_name(std::string_view version) {
  return package_file_name(version, platform_key());
}

std::optional<std::string_view> platform_of_package(std::string_view file_name,
                                                    std::string_view version) {
  for (const UpdatePlatform& p : update_platforms) {
    // Builds each platform's name and compares it with the file name: with version "0.3.1",
    // "<package_name>-0.3.1-darwin-aarch64.app.tar.gz" gives "darwin-aarch64".
    if (file_name == package_file_name(version, p.key)) return p.key;
  }
  return std::nullopt;
}

Result parse_update_document(std::string_view text, std::string_view platform) {
  auto doc = json::parse_unique(text);
  if (!doc) return failure(doc.error());
  if (!doc->is_object()) return failure("not an object");
  const json::Json& d = *doc;

  const std::string* version = json::string_member(d, "version");
  // "name" is read only when "version" is missing or not a string.
  if (version == nullptr) version = json::string_member(d, "name");
  if (version == nullptr) return failure("no version");
  UpdateOffer offer;
  const auto parsed = parse_semver(*version);
  if (!parsed) return failure("not a semantic version: " + *version);
  offer.version = *parsed;
  // parse_semver succeeded, so a non-'v' character exists and find_first_not_of cannot be npos.
  // "v0.3.1" gives "0.3.1", and pre-release and build text are kept as offered.
  offer.version_text = version->substr(version->find_first_not_of('v'));

  if (d.contains("notes")) {
    const std::string* notes = json::string_member(d, "notes");
    if (notes == nullptr) return failure("notes is not text");
    offer.notes = *notes;
  }
  if (d.contains("pub_date")) {
    const std::string* date = json::string_member(d, "pub_date");
    // The date is only validated; nothing of it is stored in the offer.
    if (date == nullptr || !parse_rfc3339(*date))
      return failure("pub_date is not an RFC 3339 date-time");
  }

  const json::Json* source = &d;
  if (d.contains("platforms")) {
    const json::Json& platforms = d["platforms"];
    if (!platforms.is_object()) return failure("platforms is not an object");
    const auto it = platforms.find(std::string(platform));
    if (it == platforms.end()) return failure("no update for " + std::string(platform));
    // The pointer refers into `doc`, which lives until this function returns.
    source = &*it;
  }
  const std::string* url = json::string_member(*source, "url");
  const std::string* signature = json::string_member(*source, "signature");
  // Both fields must be strings, taken from the platform's entry when "platforms" exists and
  // otherwise from the top level.
  if (url == nullptr || signature == nullptr) return failure("url and signature are required");
  // An update is code we will run: it comes over HTTPS or not at all.
  if (!url->starts_with("https://")) return failure("the update URL is not https");
  offer.url = *url;
  offer.signature = *signature;
  return offer;
}

namespace {

// The signature's trusted comment must name the offered version's package for `platform`.
std::expected<void, std::string> names_the_offer(std::expected<std::string, std::string> comment,
                                                 const UpdateOffer& offer,
                                                 std::string_view platform) {
  if (!comment) return std::unexpected(std::move(comment.error()));
  // The expected name uses version_text, so an offer of "v0.3.1" requires a signed name containing
  // "0.3.1".
  const std::string expected_name = package_file_name(offer.version_text, platform);
  if (expected_name.empty())
    return std::unexpected("no update package is named for " + std::string(platform));
  // A comment without a "file:" field gives nullopt, which never equals a name, so it fails here.
  if (signed_file_name(*comment) != expected_name)
    return std::unexpected("the signature is not for " + expected_name);
  return {};
}

}  // namespace

std::expected<void, std::string> verify_update_package(std::string_view package,
                                                       const UpdateOffer& offer,
                                                       std::string_view public_key_file,
                                                       std::string_view platform) {
  const auto signature = crypto::base64_decode(offer.signature);
  if (!signature) return std::unexpected(std::string("the update's signature is not Base64"));
  // A minisign failure is passed into names_the_offer whole, which returns its error unchanged.
  return names_the_offer(minisign_verify(package, *signature, public_key_file), offer, platform);
}

std::expected<crypto::Blake2b512Digest, std::string> verify_update_package_file(
    std::FILE* file, const UpdateOffer& offer, std::string_view public_key_file,
    std::string_view platform) {
  const auto signature = crypto::base64_decode(offer.signature);
  if (!signature) return std::unexpected(std::string("the update's signature is not Base64"));
  auto verified = minisign_verify_file(file, *signature, public_key_file);
  if (!verified) return std::unexpected(std::move(verified.error()));
  // The trusted comment is moved into an expected so that the same name check serves both
  // verifiers.
  if (auto named = names_the_offer(std::move(verified->trusted_comment), offer, platform); !named)
    return std::unexpected(std::move(named.error()));
  // Only the digest goes back; the caller compares it with any later read of the file.
  return verified->digest;
}

}  // namespace zelq::release
