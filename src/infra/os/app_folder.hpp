// Whether a folder is provably this program's own application folder, the only kind the
// self-updater replaces and whose neighbours the start-up sweep looks at. A folder that merely
// holds the executable with resources/ beside it may be a shared prefix (~/.local) or a download
// folder full of the user's files; replacing it would delete them.
//
// Linux (and any folder laid out by `cmake --install` or the archive): the folder's top holds the
// mark, config::app_folder_mark, which names each top-level entry one a line, itself included.
// macOS: the bundle is the unit, and its Info.plist's bundle identifier is the mark. Windows: the
// installer decides, nothing here is used.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelq::app_folder {

enum class Role {
  Installed,  // the folder in place: each of its top-level entries is named in its mark
  Package,    // an unpacked update: its mark names exactly its top-level entries, so that the
              // folder it becomes can be updated in turn
};

// Why a folder is not the program's own.
enum class FolderFault {
  Unreadable,     // its entries cannot be listed; detail: the system's description
  NoMark,         // it has no mark
  NotAList,       // its mark is not one plain name a line, its own among them
  UnlistedEntry,  // it holds an entry its mark does not name; detail: that entry
  MissingEntry,   // (Package) its mark names an entry it does not hold; detail: that name
  NoInfoPlist,    // (bundle) it has no Contents/Info.plist
  WrongBundle,    // (bundle) its Info.plist names another bundle identifier
};

struct FolderFailure {
  FolderFault kind;
  std::string detail;  // as each kind says; empty for the others

  // The sentence that says why, as updates and the release kit report it: "it has no ...".
  std::string message() const;

  bool operator==(const FolderFailure&) const = default;
};

using Verdict = std::expected<void, FolderFailure>;

// The verdict on a folder from its mark's text (nullopt: it has none) and the names of its
// top-level entries. A mark is one name a line (a final line break is allowed), each a single
// path component, its own name among them; anything else is no mark. The failure says why the
// folder is not the program's own. Pure; any thread.
Verdict judge_listed(std::optional<std::string_view> mark, std::span<const std::string> entries,
                     Role role);

// True when an Info.plist (XML) gives `identifier` as its CFBundleIdentifier. Pure.
bool plist_names_bundle(std::string_view info_plist, std::string_view identifier);

// The verdict on a bundle from its Contents/Info.plist's text (nullopt: it has none): it must
// name config::bundle_id. Pure.
Verdict judge_bundle(std::optional<std::string_view> info_plist);

// The mark and Info.plist hold a few lines; a larger file is read as none.
inline constexpr std::uintmax_t max_mark_size = 16 * 1024;

// judge_listed on the folder as it is on disk. The mark must be a regular file (a link is none)
// of at most a few KiB. Any thread.
Verdict check_listed(const std::filesystem::path& folder, Role role);

// Whether `bundle` (X.app) is this program's: its Contents/Info.plist names config::bundle_id.
Verdict check_bundle(const std::filesystem::path& bundle, Role role);

// A folder checker: check_listed or check_bundle, as the platform's layout has it.
using Check = Verdict (*)(const std::filesystem::path&, Role);

// The name an update gives the folder it moves aside where the system cannot swap two folders in
// one step: "<name>.old-<uuid>". Fails when no UUID can be made (uuid_v4).
std::expected<std::string, std::string> aside_name(std::string_view name);

// `name` for a folder named "<name>.old-<uuid>"; nullopt for any other name.
std::optional<std::string> original_name(std::string_view aside);

// An update killed between its two renames leaves no folder at `app_dir`, and the previous
// version beside it under its aside_name: puts the most recent such folder back in place. Does
// nothing when anything is at `app_dir`. Never fails. Start-up only, before the sweep.
void restore_if_missing(const std::filesystem::path& app_dir);

}  // namespace zelq::app_folder
