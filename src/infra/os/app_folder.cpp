/*
 * Checks a folder against the app's own markers. A listed folder must carry a mark file that lists
 * its entries, and a bundle must hold an Info.plist naming the app's bundle identifier.
 * check_listed and check_bundle read the disk and pass the text to judge_listed and judge_bundle,
 * which decide without touching any file. aside_name and original_name share one naming scheme for
 * copies moved aside, and restore_if_missing relies on it to move the newest such copy back when
 * the folder is gone.
 */
#include "infra/os/app_folder.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "config/identity.hpp"
#include "infra/os/files.hpp"
#include "infra/os/leftovers.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::app_folder {

namespace fs = std::filesystem;

namespace {

// The separator between a name and the UUID of its aside copy; aside_name and original_name must
// agree on it.
constexpr std::string_view aside_infix = ".old-";

Verdict refused(FolderFault kind, std::string detail = {}) {
  return std::unexpected(FolderFailure{kind, std::move(detail)});
}

std::string in_quotes(std::string_view name) {
  // Appended, not `"\"" + std::string(name)`: GCC 12 at -O2 warns wrongly about that (-Wrestrict).
  std::string out(1, '"');
  out += name;
  out += '"';
  return out;
}

bool is_plain_name(std::string_view name) {
  // Rejects empty names, the two directory links, and any name containing a slash, backslash or
  // NUL, so a listed name can only mean an entry directly inside the folder.
  return !name.empty() && name != "." && name != ".."
         && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The names a mark lists; nullopt when the text is not a mark.
std::optional<std::set<std::string, std::less<>>> names_in(std::string_view mark) {
  // Only one trailing newline is dropped; any other empty line fails is_plain_name and makes the
  // text no mark, as does an empty text.
  if (mark.ends_with('\n')) mark.remove_suffix(1);
  std::set<std::string, std::less<>> names;
  while (true) {
    const std::size_t lf = mark.find('\n');
    const std::string_view name = mark.substr(0, lf);
    if (!is_plain_name(name)) return std::nullopt;
    names.emplace(name);
    if (lf == std::string_view::npos) break;
    mark.remove_prefix(lf + 1);
  }
  // The mark sits inside the folder it lists, so it must name itself; a text without that name is
  // not a mark. Duplicate lines collapse in the set.
  if (!names.contains(config::app_folder_mark)) return std::nullopt;
  return names;
}

std::expected<std::vector<std::string>, std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return std::unexpected(ec.message());
  std::sort(names.begin(), names.end());  // the same verdict text whatever the listing order
  return names;
}

// The text of a small regular file inside a folder that is being judged; nullopt when there is
// none (a link, a folder or anything oversized counts as none).
std::optional<std::string> small_file(const fs::path& file) {
  std::error_code ec;
  // symlink_status is used so that a link, even one to a regular file, is refused rather than
  // followed.
  const fs::file_status status = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  const auto size = fs::file_size(file, ec);
  if (ec || size > max_mark_size) return std::nullopt;
  auto text = files::read_all(file);
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace

std::string FolderFailure::message() const {
  const std::string mark_name(config::app_folder_mark);
  switch (kind) {
    case FolderFault::Unreadable:
      return detail;
    case FolderFault::NoMark:
      return "it has no " + mark_name;
    case FolderFault::NotAList:
      return mark_name + " is not a list of its entries";
    case FolderFault::UnlistedEntry:
      return mark_name + " does not name " + in_quotes(detail);
    case FolderFault::MissingEntry:
      return mark_name + " names " + in_quotes(detail) + ", which it does not hold";
    case FolderFault::NoInfoPlist:
      return "it has no Contents/Info.plist";
    case FolderFault::WrongBundle:
      return "its bundle identifier is not " + std::string(config::bundle_id);
  }
  return detail;
}

Verdict judge_listed(std::optional<std::string_view> mark, std::span<const std::string> entries,
                     Role role) {
  if (!mark) return refused(FolderFault::NoMark);
  const auto names = names_in(*mark);
  if (!names) return refused(FolderFault::NotAList);
  // Entries arrive sorted, so the first unlisted entry reported is the same on every run.
  for (const std::string& entry : entries) {
    if (!names->contains(entry)) return refused(FolderFault::UnlistedEntry, entry);
  }
  // Only Package also requires every listed name to exist; other roles accept a mark that names
  // absent entries.
  if (role == Role::Package) {
    for (const std::string& name : *names) {
      if (std::find(entries.begin(), entries.end(), name) == entries.end())
        return refused(FolderFault::MissingEntry, name);
    }
  }
  return {};
}

bool plist_names_bundle(std::string_view plist, std::string_view identifier) {
  constexpr std::string_view key = "<key>CFBundleIdentifier</key>";
  constexpr std::string_view open = "<string>", close = "</string>";
  const std::size_t at = plist.find(key);
  if (at == std::string_view::npos) return false;
  plist.remove_prefix(at + key.size());
  // The value must be the first element after the key, with only whitespace between. The first
  // CFBundleIdentifier key found decides, and its text is compared literally, without decoding XML
  // entities.
  const std::size_t value = plist.find_first_not_of(" \t\r\n");
  if (value == std::string_view::npos || plist.substr(value, open.size()) != open) return false;
  plist.remove_prefix(value + open.size());
  const std::size_t end = plist.find(close);
  return end != std::string_view::npos && plist.substr(0, end) == identifier;
}

Verdict check_listed(const fs::path& folder, Role role) {
  auto entries = entries_of(folder);
  if (!entries) return refused(FolderFault::Unreadable, entries.error());
  const auto mark = small_file(folder / config::app_folder_mark);
  return judge_listed(mark ? std::optional<std::string_view>(*mark) : std::nullopt, *entries, role);
}

Verdict judge_bundle(std::optional<std::string_view> info_plist) {
  if (!info_plist) return refused(FolderFault::NoInfoPlist);
  if (!plist_names_bundle(*info_plist, config::bundle_id)) return refused(FolderFault::WrongBundle);
  return {};
}

// The role is unused: a bundle is judged the same way for every role.
Verdict check_bundle(const fs::path& bundle, Role) {
  const auto plist = small_file(bundle / "Contents" / "Info.plist");
  return judge_bundle(plist ? std::optional<std::string_view>(*plist) : std::nullopt);
}

std::expected<std::string, std::string> aside_name(std::string_view name) {
  const auto uuid = uuid_v4();
  if (!uuid) return std::unexpected(uuid.error());
  return std::string(name) + std::string(aside_infix) + *uuid;
}

std::optional<std::string> original_name(std::string_view aside) {
  constexpr std::size_t uuid_size = 36;
  // The name needs a 36-character UUID after the infix and at least one character before it:
  // App.old- followed by a UUID gives App, while the infix and UUID alone give nullopt.
  if (aside.size() <= aside_infix.size() + uuid_size) return std::nullopt;
  const std::size_t infix_at = aside.size() - uuid_size - aside_infix.size();
  if (aside.substr(infix_at, aside_infix.size()) != aside_infix
      || !is_uuid_text(aside.substr(infix_at + aside_infix.size())))
    return std::nullopt;
  return std::string(aside.substr(0, infix_at));
}

void restore_if_missing(const fs::path& app_dir) {
  std::error_code ec;
  // symlink_status makes even a dangling link count as present, so nothing is restored over it.
  if (app_dir.empty() || fs::exists(fs::symlink_status(app_dir, ec))) return;
  const std::string name = app_dir.filename().string();
  fs::path newest;
  fs::file_time_type newest_time;
  for (auto it = fs::directory_iterator(app_dir.parent_path(), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    // Only real directories whose name maps back to this folder's name qualify.
    if (original_name(it->path().filename().string()) != name || it->is_symlink(entry_ec)
        || !it->is_directory(entry_ec))
      continue;
    const auto time = fs::last_write_time(it->path(), entry_ec);
    if (!entry_ec && (newest.empty() || time > newest_time)) {
      newest = it->path();
      newest_time = time;
    }
  }
  // The rename's error is ignored; if the rename fails, the folder stays missing.
  if (!newest.empty()) fs::rename(newest, app_dir, ec);
}

}  // namespace zelq::app_folder
