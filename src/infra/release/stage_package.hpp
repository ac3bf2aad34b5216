// Choosing the package an install hands to the tools, the same way for both brands: the newest
// release from its feed when the release host answers with trustworthy content, the copy shipped
// with the program when the host cannot be reached, and nothing (E_FEED) when the host answered
// with anything untrustworthy.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/release/http.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq {

// The package in hand until the install ends.
struct StagedPackage {
  std::filesystem::path file;  // what the tools are given
  std::string version;         // the manifest's "version", or the shipped package's
  std::string source;          // "server" or "bundled"
  // The file or folder that holds it, removed (with the file) when this goes; none for a shipped
  // package used where it is.
  std::optional<OwnedPath> owned;
};

// Where a package is written: a new file at `path`, or, with `file_name`, a new folder at `path`
// holding that file. It is created exclusively and owned until the install ends.
struct PackagePlace {
  std::filesystem::path path;
  std::optional<std::string> file_name = std::nullopt;

  // Creates the place and writes `bytes` there; E_WORKSPACE when either fails.
  result<StagedPackage> write(std::string_view bytes, std::string version,
                              std::string source) const;
};

// The shipped copy, when the release host cannot be reached; its own failures are its own.
using ShippedPackage = std::function<result<StagedPackage>()>;

boost::asio::awaitable<result<StagedPackage>> stage_package(const http::Client& client,
                                                            const update_feed::ReleaseFeed& feed,
                                                            PackagePlace place,
                                                            ShippedPackage shipped);

}  // namespace zelq
