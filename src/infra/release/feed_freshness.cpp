/*
 * Reads, checks and writes each feed's freshness mark. newest_accepted reads the mark, capped by
 * its file's time; check_fresh compares a manifest with it; remember_accepted writes a newer one.
 * accept_fresh runs the check, then the write.
 */
#include "infra/release/feed_freshness.hpp"

#include <algorithm>

#include "infra/json.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/files.hpp"
#include "infra/os/paths.hpp"

namespace zelq::release {

namespace fs = std::filesystem;

fs::path freshness_file(const ReleaseFeed& feed) {
  return paths::data_file().parent_path() / (feed.name + "-feed.json");
}

std::optional<Rfc3339Time> newest_accepted(const fs::path& file) {
  const auto text = files::read_utf8(file);
  if (!text) return std::nullopt;
  const auto value = json::parse_unique(*text);
  if (!value) return std::nullopt;
  const std::string* published = json::string_member(*value, "published");
  if (published == nullptr) return std::nullopt;
  const auto newest = parse_rfc3339(*published);
  if (!newest) return std::nullopt;
  std::error_code ec;
  const auto written = fs::last_write_time(file, ec);
  if (ec) return newest;  // it was read a moment ago; there is nothing better to go by
  // The floor turns this into the microsecond system time that std::min needs. For example, a mark
  // of 9999-01-01 in a file written at 10:00 is believed only as far as 11:00 that day.
  const auto believed = std::chrono::floor<std::chrono::microseconds>(
      std::chrono::file_clock::to_sys(written) + mark_margin);
  return std::min(*newest, believed);
}

std::expected<void, FeedError> check_fresh(const ReleaseManifest& manifest,
                                           const std::optional<Rfc3339Time>& newest) {
  if (!newest) return {};
  // parse_signed_for let only valid times through.
  const auto published = manifest.published ? parse_rfc3339(*manifest.published) : std::nullopt;
  // Equal times pass, so the same manifest can be accepted again. A missing or unparseable time
  // counts as Stale.
  if (!published || *published < *newest)
    return std::unexpected(FeedError{FeedError::Kind::Stale, {}});
  return {};
}

std::expected<void, std::string> remember_accepted(const fs::path& file,
                                                   const ReleaseManifest& manifest) {
  if (!manifest.published) return {};
  const auto published = parse_rfc3339(*manifest.published);
  if (!published) return std::unexpected(std::string("not an RFC 3339 date-time"));
  // Read again just before writing: another command may have accepted a newer one meanwhile.
  if (const auto newest = newest_accepted(file); newest && *newest >= *published) return {};
  // Reaching here means the capped mark read back is older. So a far-future mark is replaced by
  // the first manifest published after its cap.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  json::Json record = json::Json::object();
  record["published"] = *manifest.published;
  // Stores the manifest's own text of the time, not the parsed value.
  return files::replace_file(file, json::dump_pretty(record));
}

std::expected<ReleaseManifest, FeedError> accept_fresh(ReleaseManifest manifest,
                                                       const fs::path& file) {
  // The mark is read here for the check, and remember_accepted reads it again before it writes.
  auto fresh = check_fresh(manifest, newest_accepted(file));
  if (!fresh) return std::unexpected(fresh.error());
  (void)remember_accepted(file, manifest);
  return manifest;
}

}  // namespace zelq::release
