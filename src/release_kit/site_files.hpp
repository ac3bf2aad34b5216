// Writing a release into the folder that is the whole site. All that will be written is named
// first and checked (nothing is replaced without `force`), so a refusal writes nothing; each file
// then goes in place whole (atomic_file.hpp), readable by the web server.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "release_kit/kit_failure.hpp"

namespace zelq::release_kit {

struct SiteFile {
  std::filesystem::path path;
  // The bytes, or the file to copy.
  std::variant<std::string, std::filesystem::path> content;
};

// Writes `files` in their order. Without `force`, any of them that exists already is an error
// (Exists) and nothing is written. The failure names the file.
std::expected<void, KitFailure> write_site_files(const std::vector<SiteFile>& files, bool force);

// Whether `file`, below `root`, is one the kit writes itself: a feed's manifest or its signature,
// or anything of the installer's own update (webos/installer/). Letter case is ignored, as some
// file systems ignore it.
bool is_kit_file(const std::filesystem::path& root, const std::filesystem::path& file);

// The file at `url`'s path below `root`: "https://host/a/b.ipk" is root/a/b.ipk. Only plain
// paths are taken: no query or fragment, no "%", no empty, "." or ".." segment, not a folder.
std::expected<std::filesystem::path, std::string> path_below(const std::filesystem::path& root,
                                                             std::string_view url);

}  // namespace zelq::release_kit
