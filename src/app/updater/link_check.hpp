// Where the symbolic links of an unpacked tree really lead. A link is judged by following it
// through the tree as it stands, links it meets on the way included, so that a chain of links
// that are each harmless alone cannot lead out of the folder.
#pragma once

#include <filesystem>
#include <optional>

namespace zelq::app::updater {

// The first link below `root` (relative to it) that leads outside `root` when followed: an
// absolute target, a ".." above `root`, a chain through other links that does either, or a loop.
// Nothing outside `root` is looked at.
std::optional<std::filesystem::path> first_escaping_link(const std::filesystem::path& root);

}  // namespace zelq::app::updater
