// Replayed manifests. A television feed's manifest may carry "published", an RFC 3339 time signed
// with the rest of it. The newest time accepted from each feed is remembered in a small file of
// its own in the data folder; a manifest older than that, or one without the field once the feed
// has carried it, is refused as Stale. So a host that serves an older manifest, however well
// signed, cannot have an older package installed. Until a feed's manifests carry the field, they
// are accepted as before. Callable from any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "domain/rfc3339.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::update_feed {

// base/ZELQ TV INSTALL/<feed name>-feed.json (./ZELQ TV INSTALL/... without a base), beside
// tv.json. Creates nothing.
std::filesystem::path freshness_file(const ReleaseFeed& feed);

// The newest time accepted from the feed whose file is `file`; nullopt when none was. A file
// that cannot be read counts as none: the next accepted manifest writes it anew.
std::optional<Rfc3339Time> newest_accepted(const std::filesystem::path& file);

// Success unless `manifest` is older than `newest`, or has no "published" while `newest` is set.
std::expected<void, FeedError> check_fresh(const ReleaseManifest& manifest,
                                           const std::optional<Rfc3339Time>& newest);

// Remembers the manifest's "published" in `file` when it is newer than what the file holds; the
// file is replaced whole, so a killed run leaves the old one. Nothing to do without the field.
// The failure is the system's text.
std::expected<void, std::string> remember_accepted(const std::filesystem::path& file,
                                                   const ReleaseManifest& manifest);

// check_fresh against `file`, then remember_accepted: the manifest when it is fresh. A manifest
// is remembered only once it has passed every check, so nothing unsigned ever moves the mark. A
// failure to remember is not a failure of the manifest: it only leaves the mark where it was.
std::expected<ReleaseManifest, FeedError> accept_fresh(ReleaseManifest manifest,
                                                       const std::filesystem::path& file);

}  // namespace zelq::update_feed
