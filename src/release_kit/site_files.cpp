/*
 * Writes release files under a site folder, maps a release URL to a path below a root folder, and
 * tells which relative paths the kit itself produces. write_site_files runs in two passes: it
 * first checks every file (no folder in the way, nothing existing unless force, copy sources are
 * regular files) and only then writes any, so a check that fails writes nothing. A source already
 * at its target path is neither refused nor copied.
 */
#include "release_kit/site_files.hpp"

#include "config/app_config.hpp"
#include "domain/text.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;

namespace {

// Whether `file` and `source` are one file (a package already where it is published).
bool same_file(const fs::path& file, const fs::path& source) {
  std::error_code ec;
  return fs::equivalent(file, source, ec) && !ec;
}

}  // namespace

std::expected<void, KitFailure> write_site_files(const std::vector<SiteFile>& files, bool force) {
  std::error_code ec;
  for (const SiteFile& f : files) {
    if (fs::is_directory(f.path, ec)) return failure_at(KitFault::Exists, f.path, "is a folder");
    const auto* source = std::get_if<fs::path>(&f.content);
    // symlink_status makes a dangling link at the target count as existing.
    if (!force && fs::exists(fs::symlink_status(f.path, ec))
        && !(source && same_file(f.path, *source)))
      return failure_at(KitFault::Exists, f.path, "exists already (--force replaces it)");
    if (source && !fs::is_regular_file(*source, ec))
      return failure_at(KitFault::Refused, *source, "not a file");
  }
  for (const SiteFile& f : files) {
    fs::create_directories(f.path.parent_path(), ec);
    if (ec) return failure_at(KitFault::WriteFailed, f.path.parent_path(), ec.message());
    std::expected<void, std::string> written;
    if (const auto* bytes = std::get_if<std::string>(&f.content)) {
      written = files::replace_file(f.path, *bytes, files::Access::Everyone);
    } else {
      const fs::path& source = std::get<fs::path>(f.content);
      // A package already in place is left as it is; written stays a value, so this is no failure.
      if (!same_file(f.path, source))
        written = files::replace_with_copy(f.path, source, files::Access::Everyone);
    }
    if (!written) return failure_at(KitFault::WriteFailed, f.path, written.error());
  }
  return {};
}

bool is_kit_file(const fs::path& root, const fs::path& file) {
  const std::string path = ascii_lower(file.lexically_relative(root).generic_string());
  const std::string_view document = config::updater_document_path;  // /webos/installer/latest.json
  // Every path under the document's folder counts: for a document at /webos/installer/latest.json
  // the prefix is webos/installer/, compared case-insensitively.
  if (path.starts_with(ascii_lower(document.substr(1, document.rfind('/'))))) return true;
  for (const release::FeedLocation& feed : {release::webos_feed, release::samsung_feed}) {
    const std::string manifest = ascii_lower(feed.manifest_path.substr(1));
    if (path == manifest || path == manifest + ".sig") return true;
  }
  return false;
}

std::expected<fs::path, std::string> path_below(const fs::path& root, std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) return std::unexpected(std::string(url) + ": not an https:// URL");
  std::string_view rest = url.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0)
    return std::unexpected(std::string(url) + ": names no host and file");
  std::string_view path = rest.substr(slash + 1);
  // Refusing % means the path is taken as written, with no percent-decoding.
  if (path.find_first_of("?#%\\") != std::string_view::npos)
    return std::unexpected(std::string(url) + ": only a plain path is taken (no ?, #, % or \\)");
  fs::path out = root;
  while (true) {
    const std::size_t end = path.find('/');
    const std::string_view segment = path.substr(0, end);
    if (segment.empty() || segment == "." || segment == "..")
      return std::unexpected(std::string(url)
                             + ": the path must name a file, without empty, . or .. parts");
    out /= std::string(segment);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace zelq::release_kit
