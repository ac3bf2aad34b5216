// Replayed manifests. A television feed's manifest may carry "published", an RFC 3339 time signed
// with the rest of it. The newest time accepted from each feed is remembered in a small file of
// its own in the data folder; a manifest older than that, or one without the field once the feed
// has carried it, is refused as Stale. So a host that serves an older manifest, however well
// signed, cannot have an older package installed. Until a feed's manifests carry the field, they
// are accepted as before.
//
// No clock here is to be trusted, yet a manifest dated far in the future (9999, or 2062 typed for
// 2026), once remembered, would have every correctly dated one after it refused. So a mark is
// believed only as far as this machine's clock when it was written (its file's modification
// time) plus `mark_margin`: after a manifest from the future, the feed is taken again from the
// first manifest published once that time has passed, and everything older is still refused.
// The file's own time serves because the file's format is fixed, and because it also bounds a
// mark that an earlier version wrote. A clock that is wrong only weakens the check on this
// machine (a clock far behind believes less of each mark); it never locks the feed. Callable
// from any thread.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "domain/rfc3339.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::release {

// How far past the clock that wrote it a mark is believed: more than the release kit lets a
// maker date a manifest ahead of their own clock, and a little skew between the two machines.
inline constexpr std::chrono::minutes mark_margin{60};
// The release kit refuses to sign a manifest dated further than this past its own clock.
inline constexpr std::chrono::minutes published_ahead_limit{5};
static_assert(published_ahead_limit < mark_margin);

// base/ZELQ TV INSTALL/<feed name>-feed.json (./ZELQ TV INSTALL/... without a base), beside
// tv.json. Creates nothing.
std::filesystem::path freshness_file(const ReleaseFeed& feed);

// The newest time accepted from the feed whose file is `file`, believed no further than the
// file's modification time plus mark_margin; nullopt when none was. A file that cannot be read
// counts as none: the next accepted manifest writes it anew.
std::optional<Rfc3339Time> newest_accepted(const std::filesystem::path& file);

// Success unless `manifest` is older than `newest`, or has no "published" while `newest` is set.
std::expected<void, FeedError> check_fresh(const ReleaseManifest& manifest,
                                           const std::optional<Rfc3339Time>& newest);

// Remembers the manifest's "published" in `file` when it is newer than what newest_accepted
// reads from it; the file is replaced whole, so a killed run leaves the old one. Nothing to do
// without the field.
// The failure is the system's text.
std::expected<void, std::string> remember_accepted(const std::filesystem::path& file,
                                                   const ReleaseManifest& manifest);

// check_fresh against `file`, then remember_accepted: the manifest when it is fresh. A manifest
// is remembered only once it has passed every check, so nothing unsigned ever moves the mark. A
// failure to remember is not a failure of the manifest: it only leaves the mark where it was.
std::expected<ReleaseManifest, FeedError> accept_fresh(ReleaseManifest manifest,
                                                       const std::filesystem::path& file);

}  // namespace zelq::release
