#include "infra/package_archive/package_archive.hpp"

namespace zelq::package_archive {

Reader new_reader() {
  Reader in(archive_read_new());
  if (in) {
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
  }
  return in;
}

std::string error_of(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unreadable";
}

std::optional<std::string> installed_folder(std::span<const TopEntry> top) {
  // A package may hold the folder's contents directly, or inside one folder named as it likes
  // ("zelq-tv-install-0.3.1/").
  if (top.size() == 1 && top.front().folder) return top.front().name;
  return std::nullopt;
}

}  // namespace zelq::package_archive
