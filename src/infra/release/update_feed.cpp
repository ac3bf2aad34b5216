/*
 * Fetches and checks the signed release manifests of the two brand feeds. fetch_manifest_from
 * downloads the manifest and its detached hex signature. parse_signed_for verifies Ed25519 over
 * the raw bytes before any JSON is parsed, then checks the app id and the HTTPS URL. accept_fresh
 * then judges the result against the feed's freshness file. download_package hashes each piece on
 * its way to the caller's sink and compares the digest with the manifest's "sha256" once the
 * transfer ends. Failures are FeedError kinds, and only Http carries the client's error.
 */
#include "infra/release/update_feed.hpp"

#include <algorithm>
#include <array>

#include "domain/rfc3339.hpp"
#include "domain/text.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/release/feed_freshness.hpp"

namespace zelq::release {
namespace {

using Kind = FeedError::Kind;

FeedError error(Kind kind) {
  // Every kind built here has an empty second member; only HTTP failures fill it.
  return FeedError{kind, {}};
}

std::expected<ReleaseManifest, FeedError> parse_manifest(std::string_view bytes) {
  auto value = json::parse_unique(bytes);
  if (!value || !value->is_object()) return std::unexpected(error(Kind::BadManifest));
  const json::Json& m = *value;
  ReleaseManifest out;
  // Each pair points at the field of `out` that receives that key's string; a missing or
  // non-string key rejects the manifest.
  const std::pair<const char*, std::string*> required[] = {{"version", &out.version},
                                                           {"appId", &out.app_id},
                                                           {"url", &out.url},
                                                           {"sha256", &out.sha256}};
  for (const auto& [key, field] : required) {
    const std::string* text = json::string_member(m, key);
    if (text == nullptr) return std::unexpected(error(Kind::BadManifest));
    *field = *text;
  }
  if (m.contains("notes")) {
    const std::string* notes = json::string_member(m, "notes");
    if (notes == nullptr) return std::unexpected(error(Kind::BadManifest));  // null included
    out.notes = *notes;
  }
  if (m.contains("published")) {
    const std::string* published = json::string_member(m, "published");
    if (published == nullptr || !parse_rfc3339(*published))
      return std::unexpected(error(Kind::BadManifest));
    // Stored as the original text, once it has been checked.
    out.published = *published;
  }
  return out;
}

}  // namespace

ReleaseFeed feed_at(std::string_view host, std::string_view path, std::string_view app_id) {
  std::string url = "https://" + std::string(host) + std::string(path);
  // The folder is the path's first segment without leading slashes: "/webos/manifest.json" gives
  // "webos". A path of only slashes gives npos, which min clamps to the size, leaving an empty
  // folder.
  std::string_view folder = path.substr(std::min(path.find_first_not_of('/'), path.size()));
  folder = folder.substr(0, folder.find('/'));
  // The signature is always fetched from the manifest URL with ".sig" appended.
  return ReleaseFeed{url, url + ".sig", std::string(app_id), std::string(folder)};
}

const ReleaseFeed WEBOS_FEED =
    feed_at(config::release_host, webos_feed.manifest_path, webos_feed.app_id);
const ReleaseFeed SAMSUNG_FEED =
    feed_at(config::release_host, samsung_feed.manifest_path, samsung_feed.app_id);

std::string_view to_string(Kind kind) {
  static constexpr std::array<std::string_view, 7> names = {
      "Http", "BadSignature", "BadManifest", "WrongApp", "InsecureUrl", "DigestMismatch", "Stale"};
  // The names follow the enum's order. .at throws std::out_of_range for any value beyond the
  // seventh.
  return names.at(static_cast<std::size_t>(kind));
}

std::expected<ReleaseManifest, FeedError> parse_signed_for(std::string_view manifest_bytes,
                                                           std::string_view signature_text,
                                                           std::string_view key_hex,
                                                           std::string_view expected_app_id) {
  const auto key = crypto::hex_decode(key_hex);
  // Ed25519 needs a 32-byte public key and a 64-byte signature; any other length is a bad
  // signature.
  if (!key || key->size() != 32) return std::unexpected(error(Kind::BadSignature));
  // Trimming lets a signature file end with a newline or surrounding white space.
  const auto signature = crypto::hex_decode(trim_unicode(signature_text));
  if (!signature || signature->size() != 64) return std::unexpected(error(Kind::BadSignature));
  // An invalid curve point fails verification like a wrong signature does.
  if (!crypto::ed25519_verify(std::span<const std::uint8_t, 32>(key->data(), 32),
                              std::span<const std::uint8_t, 64>(signature->data(), 64),
                              manifest_bytes)) {
    return std::unexpected(error(Kind::BadSignature));
  }
  // JSON is parsed only after the signature covers these exact bytes.
  auto manifest = parse_manifest(manifest_bytes);
  if (!manifest) return manifest;
  if (manifest->app_id != expected_app_id) return std::unexpected(error(Kind::WrongApp));
  if (!manifest->url.starts_with("https://")) return std::unexpected(error(Kind::InsecureUrl));
  return manifest;
}

boost::asio::awaitable<std::expected<ReleaseManifest, FeedError>> fetch_manifest_from(
    const http::Client& client, const ReleaseFeed& feed) {
  auto manifest = co_await client.get(feed.manifest_url, http::document_cap);
  if (!manifest) co_return std::unexpected(FeedError{Kind::Http, manifest.error()});
  auto signature = co_await client.get(feed.signature_url, http::document_cap);
  if (!signature) co_return std::unexpected(FeedError{Kind::Http, signature.error()});
  // The signature body is turned into text with lossy_utf8 before the hex decode in
  // parse_signed_for, which then fails on anything that is not hex.
  auto verified =
      parse_signed_for(*manifest, lossy_utf8(*signature), config::feed_verify_key, feed.app_id);
  if (!verified) co_return verified;
  // Only a manifest that passed the signature, app and URL checks reaches the freshness check.
  co_return accept_fresh(std::move(*verified), freshness_file(feed));
}

boost::asio::awaitable<std::expected<void, FeedError>> download_package(
    const http::Client& client, const ReleaseManifest& manifest, http::BodySink sink,
    http::ProgressListener progress) {
  // Hashed on the transfer's thread as the pieces pass; the hasher is read here only after the
  // transfer has ended.
  auto hasher = std::make_shared<crypto::Sha256>();
  http::BodySink hashing = [hasher, sink = std::move(sink)](std::string_view piece) {
    // The hasher sees each piece before the sink does, so the digest covers every byte offered to
    // the sink.
    hasher->update(piece);
    return sink(piece);
  };
  auto package = co_await client.get_to(manifest.url, http::package_cap, std::move(hashing),
                                        std::move(progress));
  // The digest is compared only after the transfer completed, so a partial body is reported as
  // Http, not DigestMismatch.
  if (!package) co_return std::unexpected(FeedError{Kind::Http, package.error()});
  co_return check_digest(hasher->finish(), manifest);
}

boost::asio::awaitable<std::expected<ReleaseManifest, FeedError>> fetch_latest_from(
    const http::Client& client, const ReleaseFeed& feed, http::BodySink sink,
    http::ProgressListener progress) {
  auto manifest = co_await fetch_manifest_from(client, feed);
  if (!manifest) co_return std::unexpected(manifest.error());
  auto package = co_await download_package(client, *manifest, std::move(sink), std::move(progress));
  if (!package) co_return std::unexpected(package.error());
  // The package has already gone to the caller's sink; the verified manifest is what is returned.
  co_return std::move(*manifest);
}

std::expected<void, FeedError> check_digest(const crypto::Sha256Digest& digest,
                                            const ReleaseManifest& manifest) {
  // digest_matches compares the computed digest with the manifest's "sha256" text.
  if (!crypto::digest_matches(digest, manifest.sha256))
    return std::unexpected(error(Kind::DigestMismatch));
  return {};
}

std::expected<void, FeedError> verify_package(std::string_view package,
                                              const ReleaseManifest& manifest) {
  // The same check for a package held whole in memory, hashed in one call.
  return check_digest(crypto::sha256(package), manifest);
}

}  // namespace zelq::release
