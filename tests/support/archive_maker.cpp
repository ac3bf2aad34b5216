#include "support/archive_maker.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <set>

#include "config/identity.hpp"

namespace zelq::test {

std::string tar_gz(const std::vector<ArchiveEntry>& entries) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* buf, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(buf)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const ArchiveEntry& entry : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, entry.name.c_str());
    const bool folder = entry.name.ends_with('/');
    // A hard link may carry data too, which an unpacker writes into the file it links to.
    const bool has_data = entry.link.empty() && !entry.fifo && !folder
                          && (entry.hardlink.empty() || !entry.content.empty());
    if (!entry.hardlink.empty()) {
      // As tar stores one: a regular file that names the entry it shares its data with.
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_hardlink(e, entry.hardlink.c_str());
      archive_entry_set_perm(e, 0755);
      archive_entry_set_size(e, static_cast<la_int64_t>(entry.content.size()));
    } else if (entry.fifo) {
      archive_entry_set_filetype(e, AE_IFIFO);
      archive_entry_set_perm(e, 0644);
    } else if (!entry.link.empty()) {
      archive_entry_set_filetype(e, AE_IFLNK);
      archive_entry_set_symlink(e, entry.link.c_str());
      archive_entry_set_perm(e, 0777);
    } else if (folder) {
      archive_entry_set_filetype(e, AE_IFDIR);
      archive_entry_set_perm(e, 0755);
    } else {
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, entry.mode != 0 ? entry.mode : 0755);
      archive_entry_set_size(e, static_cast<la_int64_t>(entry.content.size()));
    }
    archive_write_header(a, e);
    if (has_data) archive_write_data(a, entry.content.data(), entry.content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

std::vector<ArchiveEntry> marked(std::vector<ArchiveEntry> entries) {
  const std::string mark_name(config::app_folder_mark);
  std::set<std::string> top = {mark_name};
  for (const auto& e : entries) top.insert(e.name.substr(0, e.name.find('/')));
  std::string listed;
  for (const auto& name : top) listed += name + "\n";
  entries.push_back({.name = mark_name, .content = listed});
  return entries;
}

}  // namespace zelq::test
