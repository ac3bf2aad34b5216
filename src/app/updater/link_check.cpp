#include "app/updater/link_check.hpp"

#include <deque>
#include <string>
#include <vector>

namespace zelq::app::updater {

namespace fs = std::filesystem;

namespace {

// The kernel gives up after 40 links; a chain that long is refused here too.
constexpr int max_links = 40;

std::deque<fs::path> parts_of(const fs::path& path) {
  std::deque<fs::path> parts;
  for (const auto& part : path) parts.push_back(part);
  return parts;
}

// Follows `link` (below `root`, relative to it) the way the system would, one component at a
// time, keeping the position as components below `root`.
bool stays_inside_when_followed(const fs::path& root, const fs::path& link) {
  std::vector<fs::path> where(link.begin(), link.end());
  std::deque<fs::path> pending = {where.back()};
  where.pop_back();
  int links = 0;
  while (!pending.empty()) {
    const fs::path part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (where.empty()) return false;
      where.pop_back();
      continue;
    }
    where.push_back(part);
    fs::path here = root;
    for (const auto& p : where) here /= p;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(here, ec))) continue;  // a folder, a file, or nothing
    const fs::path target = fs::read_symlink(here, ec);
    if (ec || target.is_absolute() || target.has_root_name() || ++links > max_links) return false;
    where.pop_back();
    std::deque<fs::path> next = parts_of(target);
    pending.insert(pending.begin(), next.begin(), next.end());
  }
  return true;
}

}  // namespace

std::optional<fs::path> first_escaping_link(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    const fs::path relative = it->path().lexically_relative(root);
    if (!stays_inside_when_followed(root, relative)) return relative;
  }
  if (ec) return fs::path(".");  // an unreadable tree is not trusted either
  return std::nullopt;
}

}  // namespace zelq::app::updater
