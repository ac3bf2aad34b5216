// Whether an update package is a folder the installer would put in its own place. The installer
// unpacks a Linux or macOS package and replaces its folder only with one that is provably its
// own; a signed package that is not would be published and then refused by every installer.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "infra/os/app_folder.hpp"

namespace zelq::release_kit {

// Why the installer would not put a package in its own place.
enum class PackageFault {
  UnknownPlatform,  // no installer is built for the platform; detail: the platform
  Unreadable,       // libarchive cannot read it; detail: libarchive's words
  NotOwnFolder,     // the folder it installs is not the program's own; `folder` says why
};

struct PackageFolderFailure {
  PackageFault kind;
  std::string detail;
  std::optional<app_folder::FolderFailure> folder = std::nullopt;

  // In the installer's own words, "update package: ..." ("no installer is built for ..." for an
  // unknown platform).
  std::string message() const;

  bool operator==(const PackageFolderFailure&) const = default;
};

// The installer's verdict on the folder that `package`, the update package for `platform` (a key
// of release::update_platforms), unpacks to: as the self-updater takes it, the archive's
// single top-level folder or else its top; on Linux its mark must name exactly its entries, on
// macOS that folder is the bundle and its Info.plist must name the program's bundle identifier. A
// Windows setup program decides for itself: nothing to check. Read in memory, nothing is
// unpacked; any thread.
std::expected<void, PackageFolderFailure> check_package_folder(std::string_view package,
                                                               std::string_view platform);

}  // namespace zelq::release_kit
