// Choosing the package an install hands to the tools, the same way for both brands: the newest
// release from its feed when the release host answers with trustworthy content, the copy shipped
// with the program when the host cannot be reached, and nothing (E_FEED) when the host answered
// with anything untrustworthy. A package is streamed into its place while it is hashed, never
// held whole, and handed over only once its digest matched.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"
#include "infra/http/http.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::release {

// The package in hand until the install ends; what it owns is removed when it goes.
struct StagedPackage {
  std::filesystem::path file;           // what the tools are given
  std::string version;                  // the manifest's "version", or the shipped package's
  std::string source;                   // "server" or "bundled"
  std::optional<OwnedPath> folder;      // the folder of its own that holds the file, if any
  std::optional<OwnedPath> owned_file;  // the file, when it was written here (goes first)
  std::string pending;                  // written but not yet out

  // Appends to the file while it is being written, through a buffer (a download comes in pieces
  // of a TLS record, and a write of each costs more than the copy); false when writing fails.
  bool write(std::string_view piece);
  // Writes out what the buffer still holds; false when that fails.
  bool flush();
};

// Where a package is written: a new file named `prefix`, a fresh UUID and `suffix`, or, with
// `file_name`, a new folder of that name holding that file. Created exclusively (nothing there is
// reused or followed) and owned until the install ends, in a folder of this user's that nobody
// else can enter: `folder` (take_private_dir: made when missing, refused when it is anything
// else), by default this user's own temporary folder (take_private_temp_dir), chosen when the
// place is created. `prefix` and `suffix` are text of the program's own (literals): a path given
// there does not compile, where a std::string would take it silently for a name.
struct PackagePlace {
  std::string_view prefix;
  std::string_view suffix = {};
  std::optional<std::string> file_name = std::nullopt;
  std::optional<std::filesystem::path> folder = std::nullopt;

  // The place, created with an empty file; E_WORKSPACE when it cannot be.
  result<StagedPackage> create(std::string version, std::string source) const;
};

// The shipped copy, when the release host cannot be reached; its own failures are its own.
using ShippedPackage = std::function<result<StagedPackage>()>;

// `progress` is told how the package's download goes (not the shipped copy's, which is read from
// the local disk in a moment).
boost::asio::awaitable<result<StagedPackage>> stage_package(const http::Client& client,
                                                            const release::ReleaseFeed& feed,
                                                            PackagePlace place,
                                                            ShippedPackage shipped,
                                                            http::ProgressListener progress = {});

}  // namespace zelq::release
