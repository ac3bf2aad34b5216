#include "support/archive_maker.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <set>

#include "config/identity.hpp"

namespace zelq::test {

namespace {

la_ssize_t append(archive*, void* out, const void* data, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
  return static_cast<la_ssize_t>(n);
}

std::string padded(std::string bytes) {
  bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
  return bytes;
}

// A 512-byte ustar header; longer names travel in the pax header before it.
std::string ustar_header(const std::string& name, char type, std::size_t size,
                         const std::string& link = "") {
  std::string h(512, '\0');
  const auto octal = [&](std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = width - 1; i-- > 0; value /= 8)
      h[at + i] = static_cast<char>('0' + value % 8);
  };
  name.copy(&h[0], 100);
  octal(100, 8, 0755);
  octal(108, 8, 0);  // uid
  octal(116, 8, 0);  // gid
  octal(124, 12, size);
  octal(136, 12, 0);  // mtime
  h[156] = type;
  link.copy(&h[157], 100);
  h.replace(257, 5, "ustar");  // then a NUL, and the version "00"
  h[263] = h[264] = '0';
  h.replace(148, 8, 8, ' ');  // the checksum counts its own field as spaces
  unsigned sum = 0;
  for (const char c : h) sum += static_cast<unsigned char>(c);
  octal(148, 7, sum);
  return h;
}

// "<length> key=value\n", the length counting its own digits.
std::string pax_record(const std::string& key, const std::string& value) {
  const std::string rest = " " + key + "=" + value + "\n";
  std::size_t length = rest.size() + 1;
  while (std::to_string(length).size() + rest.size() != length) ++length;
  return std::to_string(length) + rest;
}

// libarchive's writers store a hard link without data (size 0); pax lets one carry data, and an
// unpacker that sees the pax header writes that data into the file the link names. Made by hand:
// the pax header, then the link's own header with its size, then the data.
std::string hard_link_with_data(const ArchiveEntry& entry) {
  const std::string records =
      pax_record("path", entry.name) + pax_record("linkpath", entry.hardlink);
  return ustar_header("PaxHeader/" + entry.name, 'x', records.size()) + padded(records)
         + ustar_header(entry.name, '1', entry.content.size(), entry.hardlink)
         + padded(entry.content);
}

std::string gzip(const std::string& bytes) {
  std::string out;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_raw(a);
  archive_write_open(a, &out, nullptr, append, nullptr);
  archive_entry* e = archive_entry_new();
  archive_entry_set_filetype(e, AE_IFREG);
  archive_write_header(a, e);
  archive_write_data(a, bytes.data(), bytes.size());
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace

std::string tar_gz(const std::vector<ArchiveEntry>& entries) {
  std::string tar;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  // Unblocked: every entry is in `tar` once written, so that a hand-made one can follow it.
  archive_write_set_bytes_per_block(a, 0);
  archive_write_open(a, &tar, nullptr, append, nullptr);
  for (const ArchiveEntry& entry : entries) {
    if (!entry.hardlink.empty() && !entry.content.empty()) {
      archive_write_finish_entry(a);  // the previous entry's padding
      tar += hard_link_with_data(entry);
      continue;
    }
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, entry.name.c_str());
    const bool folder = entry.name.ends_with('/');
    const bool has_data = entry.link.empty() && !entry.fifo && !folder && entry.hardlink.empty();
    if (!entry.hardlink.empty()) {
      // As tar stores one: a regular file that names the entry it shares its data with.
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_hardlink(e, entry.hardlink.c_str());
      archive_entry_set_perm(e, 0755);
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
  return gzip(tar);
}

std::string gunzip(const std::string& gz) {
  std::string out;
  archive* a = archive_read_new();
  archive_read_support_filter_gzip(a);
  archive_read_support_format_raw(a);
  archive_entry* e = nullptr;
  if (archive_read_open_memory(a, gz.data(), gz.size()) == ARCHIVE_OK
      && archive_read_next_header(a, &e) == ARCHIVE_OK) {
    char buffer[8192];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
  }
  archive_read_free(a);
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
