#include "release_kit/feed_release.hpp"

#include <chrono>

#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/os/files.hpp"
#include "infra/release/feed_freshness.hpp"
#include "infra/release/update_feed.hpp"
#include "release_kit/site_files.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;
using release::FeedLocation;

namespace {

std::expected<FeedLocation, std::string> location_of(std::string_view brand) {
  for (const FeedLocation& feed : {release::webos_feed, release::samsung_feed}) {
    if (feed.name == brand) return feed;
  }
  return std::unexpected("unknown brand \"" + std::string(brand) + "\" (webos or samsung)");
}

// The "published" of the manifest already at `file`, when it has a valid one.
std::optional<Rfc3339Time> published_at(const fs::path& file, std::string* text) {
  const auto bytes = files::read_all(file);
  if (!bytes) return std::nullopt;
  const auto value = json::parse(*bytes);
  if (!value) return std::nullopt;
  const std::string* published = json::string_member(value->value, "published");
  if (published == nullptr) return std::nullopt;
  *text = *published;
  return parse_rfc3339(*published);
}

std::string manifest_text(const FeedRelease& r, std::string_view sha256,
                          std::string_view published) {
  json::Json m = json::Json::object();
  m["version"] = r.version;
  m["appId"] = r.app_id;
  m["url"] = r.url;
  m["sha256"] = sha256;
  if (r.notes) m["notes"] = *r.notes;
  m["published"] = published;
  // A line feed at the end, as editors keep one: a maker who opens and saves the file without
  // changing it does not break the signature.
  return json::dump_pretty(m) + "\n";
}

// What was written, read back and checked as the installer checks a feed.
std::expected<void, std::string> verify_written(const FeedRelease& r, const FeedLocation& feed,
                                                const fs::path& manifest, const fs::path& package) {
  const auto key = load_feed_pub(r.keys);
  if (!key) return std::unexpected(key.error().detail);
  const auto bytes = files::read_all(manifest);
  const auto signature = files::read_all(manifest.string() + ".sig");
  if (!bytes || !signature) return std::unexpected(manifest.string() + ": cannot be read back");
  auto verified = release::parse_signed_for(*bytes, *signature, *key, feed.app_id);
  if (!verified)
    return std::unexpected(manifest.string() + ": "
                           + std::string(release::to_string(verified.error().kind)));
  const auto digest = crypto::sha256_file(package);
  if (!digest) return std::unexpected(package.string() + ": " + digest.error());
  if (auto matches = release::check_digest(*digest, *verified); !matches)
    return std::unexpected(package.string() + ": "
                           + std::string(release::to_string(matches.error().kind)));
  return {};
}

}  // namespace

std::expected<FeedMade, KitFailure> make_feed_release(const FeedRelease& r,
                                                      const PassphraseSource& passphrase,
                                                      const Warn& warn) {
  const auto feed = location_of(r.brand);
  if (!feed) return refused(feed.error());
  if (r.app_id != feed->app_id)
    return refused("the " + std::string(feed->name) + " feed's app id is "
                   + std::string(feed->app_id) + "; installers refuse a manifest naming \""
                   + r.app_id + "\"");
  if (r.version.empty()) return refused("the version is empty");
  auto package_at = path_below(r.out, r.url);
  if (!package_at) return refused(package_at.error());
  const fs::path manifest = r.out / std::string(feed->name) / "latest.json";
  const fs::path signature = manifest.string() + ".sig";
  // A package there would replace what installers read to trust it, or their own update.
  if (is_kit_file(r.out, *package_at))
    return refused(r.url + ": names a file the kit writes itself (a feed's latest.json or "
                           "its signature, or the installer's update under webos/installer/); "
                           "publish the package at another path");
  std::error_code ec;
  if (!fs::is_regular_file(r.package, ec)) return refused(r.package.string() + ": no such file");

  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const std::string published = r.published ? *r.published : format_rfc3339(now);
  const auto when = parse_rfc3339(published);
  if (!when) return refused("\"" + published + "\" is not an RFC 3339 date-time");
  // Installers take a manifest from the future for the newest there is, and every correctly
  // dated one after it for a replay (for as long as they believe it).
  const auto latest_allowed = now + release::published_ahead_limit;
  if (*when > latest_allowed)
    return refused("\"" + published + "\" is more than "
                           + std::to_string(release::published_ahead_limit.count())
                           + " minutes ahead of this machine's clock (" + format_rfc3339(now)
                           + "): installers would refuse every correctly dated manifest after it "
                             "as a replay. Give the time it is published, or leave --published "
                             "out.");
  std::string earlier;
  if (const auto existing = published_at(manifest, &earlier); existing && *existing > *when) {
    if (*existing <= latest_allowed)
      return refused(manifest.string() + " was published " + earlier + ", later than "
                             + published + ": installers that have seen it refuse an older one "
                             "as a replay. Publish with a later time.");
    // A later time no correct manifest can have: no publication could ever follow it.
    if (warn)
      warn(manifest.string() + " was dated " + earlier
           + ", ahead of this machine's clock; it is replaced by one dated " + published);
  }

  auto key = load_feed_key(r.keys, passphrase, warn);
  if (!key) return std::unexpected(key.error());
  const auto digest = crypto::sha256_file(r.package);
  if (!digest) return refused(r.package.string() + ": " + digest.error());

  const std::string text = manifest_text(r, crypto::hex_lower(*digest), published);
  const std::string sig = crypto::hex_lower(key->sign(text)) + "\n";
  // The package first, so that no manifest ever names a package that is not there yet.
  auto written =
      write_site_files({{*package_at, r.package}, {manifest, text}, {signature, sig}}, r.force);
  if (!written) return std::unexpected(written.error());
  auto verified = verify_written(r, *feed, manifest, *package_at);
  if (!verified)
    return std::unexpected(
        KitFailure{KitFault::NotVerified, "what was written does not verify: " + verified.error()});
  return FeedMade{manifest, *package_at, published};
}

}  // namespace zelq::release_kit
