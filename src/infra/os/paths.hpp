// Every location the program reads or writes. Nothing is cached: each call recomputes its path.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "config/identity.hpp"
#include "domain/failure.hpp"
#include "infra/runtime/app_handle.hpp"

namespace zelq::paths {

namespace fs = std::filesystem;

// The per-user data folder carries the product's name.
inline constexpr std::string_view data_folder_name = config::product_name;

// The per-user application-data base: $HOME/.local/share on Linux, $HOME/Library/Application
// Support on macOS, the roaming AppData folder on Windows. Absent when HOME is unset or not valid
// UTF-8 (Windows: when the known folder cannot be found). Creates nothing.
std::optional<fs::path> app_data_base();

// base/ZELQ TV INSTALL/tv.json, or ./ZELQ TV INSTALL/tv.json without a base. Creates nothing.
fs::path data_file();

// The path's text (invalid UTF-8 replaced by U+FFFD) without a Windows verbatim prefix "\\?\";
// a verbatim network path ("\\?\UNC\...") is returned unchanged.
fs::path strip_verbatim(const fs::path& path);

// A path as text for another program: UTF-8, invalid sequences replaced by U+FFFD.
std::string to_text(const fs::path& path);

struct ToolRuntime {
  fs::path node;     // the shipped Node executable
  fs::path cli_bin;  // the folder of the webOS tool scripts
};

// resources/runtime/node and resources/runtime/node_modules/@webos-tools/cli/bin. Does not test
// that they exist. The failure is the resource lookup's text, uncoded.
result<ToolRuntime> webos_tools(const AppHandle& app);

// The shipped LG package folder: resources/payload.
result<fs::path> payload_dir(const AppHandle& app);

// The shipped Samsung folder: resources/samsung (verbatim prefix stripped).
result<fs::path> samsung_dir(const AppHandle& app);

// base/ZELQ TV INSTALL/samsung, or ./ZELQ TV INSTALL/samsung without a base. Creates nothing.
fs::path samsung_data_dir();

// The system temporary folder: $TMPDIR, or /tmp (Windows: the user's temporary folder). Not
// checked for existence: a missing one shows when a file is created in it.
fs::path temp_dir();

// Where this user's own folder for temporary packages, work folders and update downloads may be,
// in the order take_private_temp_dir chooses. Creates nothing.
struct PrivateTempPlaces {
  // $XDG_RUNTIME_DIR/zelq-tv-install, when that variable names an absolute folder of this user's
  // that nobody else may enter (is_private_dir): nobody else can take a name in it. Linux and
  // macOS.
  std::optional<fs::path> runtime = std::nullopt;
  // temp_dir()/private_temp_name(), in the shared temporary folder.
  fs::path shared;
  // $HOME/.cache/zelq-tv-install (macOS: ~/Library/Caches/...), for when someone else holds
  // `shared`'s name: user ids are public, anyone may create it first, and from a sticky folder
  // its owner cannot remove it. Absent without HOME, and on Windows, whose temporary folder is
  // the user's own.
  std::optional<fs::path> fallback = std::nullopt;
};
PrivateTempPlaces private_temp_places();
// "zelq-tv-install-<user id>" (Windows, whose temporary folder is the user's own already:
// "zelq-tv-install").
std::string private_temp_name();

// base/ZELQ TV INSTALL/Sessions; absent without a base (there is no fallback to ".").
std::optional<fs::path> sessions_dir();

// Where this program is installed: the folder an update replaces, and the program inside it.
// An empty app_dir: this installation is not the program's to update.
struct InstalledApp {
  fs::path app_dir;
  std::string executable;  // relative to app_dir
};
// Linux: the executable's folder when it is the program's own (self_contained_folder); macOS:
// the bundle (X.app) with Contents/MacOS/..., when its identifier is this program's; Windows: the
// executable's folder (its installer decides what an update replaces).
InstalledApp installed_app();

// The folder of `exe` when it is provably the program's own (app_folder::check_listed: its mark
// names every entry at its top). Anything else, such as a prefix or a download folder that also
// holds other files, is never swapped. A folder an interrupted update moved aside
// ("<name>.old-<uuid>") counts as the folder `<name>` beside it while that is missing: the
// start-up sweep puts it back there.
InstalledApp self_contained_folder(const fs::path& exe);

// The resource folder of the running program: resources/ beside the executable on Linux and
// Windows (an installed Linux build also looks in ../share/zelq-tv-install), the bundle's
// Contents/Resources on macOS.
std::expected<fs::path, std::string> shipped_resource_dir();

}  // namespace zelq::paths
