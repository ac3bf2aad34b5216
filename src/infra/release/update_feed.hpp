// The release feeds: a signed JSON manifest per television family names the newest package and
// its SHA-256. Nothing from a feed is used before every check has passed.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "config/build_settings.hpp"
#include "domain/tv_apps.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/http/http.hpp"

namespace zelq::release {

struct ReleaseFeed {
  std::string manifest_url;
  std::string signature_url;  // manifest_url + ".sig"
  std::string app_id;         // what the manifest must name
  std::string name;           // "webos", "samsung": names what is remembered of it
};

// Where each television feed lives on the release host, and the app its manifests must name.
struct FeedLocation {
  std::string_view name;           // the feed's folder
  std::string_view manifest_path;  // the signature is beside it, with ".sig" added
  std::string_view app_id;
};
inline constexpr FeedLocation webos_feed{"webos", "/webos/latest.json", webos_app_id};
inline constexpr FeedLocation samsung_feed{"samsung", "/samsung/latest.json", samsung_app_id};

// The two feeds of the release host.
extern const ReleaseFeed WEBOS_FEED;
extern const ReleaseFeed SAMSUNG_FEED;

// The feed descriptor for a manifest at https://`host``path`, named after the path's first folder.
ReleaseFeed feed_at(std::string_view host, std::string_view path, std::string_view app_id);

struct ReleaseManifest {
  std::string version;  // opaque text, compared only for equality
  std::string app_id;   // "appId"
  std::string url;      // the package, https:// only
  std::string sha256;   // 64 hex digits, either case
  std::string notes;    // "" when absent
  // When it was published (RFC 3339), signed with the rest; nullopt when absent.
  std::optional<std::string> published = std::nullopt;

  bool operator==(const ReleaseManifest&) const = default;
};

struct FeedError {
  enum class Kind {
    Http,
    BadSignature,
    BadManifest,
    WrongApp,
    InsecureUrl,
    DigestMismatch,
    Stale,  // older than one already accepted from the feed (feed_freshness.hpp)
  };
  Kind kind;
  std::string message;  // Http only: the HTTP client's description

  // Http: the host was unreachable or did not deliver. Every other kind: the host answered
  // with content that must not be trusted.
  bool unreachable() const { return kind == Kind::Http; }
};

std::string_view to_string(FeedError::Kind kind);

// The whole trust decision on a manifest, checks in this order, the first failure deciding:
// key (32 bytes), signature (64 bytes after trimming white space), Ed25519 over the exact
// bytes, JSON shape ("published" included), app id, https:// package URL. Never returns Http,
// DigestMismatch or Stale.
std::expected<ReleaseManifest, FeedError> parse_signed_for(std::string_view manifest_bytes,
                                                           std::string_view signature_text,
                                                           std::string_view key_hex,
                                                           std::string_view expected_app_id);

// The manifest, then (only if it arrived) its signature, then every check, then its freshness
// against what was accepted from the feed before (accept_fresh).
boost::asio::awaitable<std::expected<ReleaseManifest, FeedError>> fetch_manifest_from(
    const http::Client& client, const ReleaseFeed& feed);

// The package of a verified manifest, handed to `sink` piece by piece while it is hashed, never
// held whole. Success only when the SHA-256 of everything handed over is the manifest's: nothing
// may use those pieces before (a mismatch is DigestMismatch). A piece the sink refuses ends the
// download as Http; the caller knows why. `progress` is told how the transfer goes.
boost::asio::awaitable<std::expected<void, FeedError>> download_package(
    const http::Client& client, const ReleaseManifest& manifest, http::BodySink sink,
    http::ProgressListener progress = {});

// fetch_manifest_from, then download_package of its package.
boost::asio::awaitable<std::expected<ReleaseManifest, FeedError>> fetch_latest_from(
    const http::Client& client, const ReleaseFeed& feed, http::BodySink sink,
    http::ProgressListener progress = {});

// Success when `digest` is the manifest's "sha256" (letter case aside), else DigestMismatch.
std::expected<void, FeedError> check_digest(const crypto::Sha256Digest& digest,
                                            const ReleaseManifest& manifest);

// check_digest of the SHA-256 of `package`.
std::expected<void, FeedError> verify_package(std::string_view package,
                                              const ReleaseManifest& manifest);

}  // namespace zelq::release
