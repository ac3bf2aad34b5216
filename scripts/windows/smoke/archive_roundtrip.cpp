// Writes a .tar.gz with the static libarchive, lists it back, and unpacks it with
// archive_write_disk, as the backend does with the packages it downloads. One name is not ASCII:
// on Windows, libarchive must carry UTF-8 names through to the wide-character file API.
#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// The expected archive, names to bytes. A std::map so that it compares directly with what is read
// back. The binary content holds a NUL, so its length of 10 is given explicitly; the second name
// is UTF-8 with two non-ASCII letters.
const std::map<std::string, std::string> kFiles = {
    {"package/readme.txt", "plain text\n"},
    {"package/data/gr\u00f6\u00dfe.bin", std::string("\0\x01\xff binary", 10)},
};

// Prints `what` with libarchive's last error for `a`, or nothing when `a` is null, and always
// returns false so callers can write `return fail(...)`.
bool fail(const char* what, archive* a) {
  const char* reason = a != nullptr ? archive_error_string(a) : nullptr;
  std::cerr << what << ": " << (reason != nullptr ? reason : "") << "\n";
  return false;
}

// Writes a gzip-filtered pax-restricted tar. The file is opened by wide path, so a non-ASCII temp
// folder works on Windows.
bool write_tar_gz(const fs::path& file) {
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename_w(a, file.wstring().c_str()) != ARCHIVE_OK)
    return fail("open for writing", a);
  for (const auto& [name, bytes] : kFiles) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // A tar header records the entry's size, so it must be set before the header is written; the
    // data written must then be exactly that long.
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    if (archive_write_header(a, entry) != ARCHIVE_OK) return fail("write header", a);
    if (archive_write_data(a, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size()))
      return fail("write data", a);
    archive_entry_free(entry);
  }
  // Closing flushes the last blocks and the gzip trailer, so only its result tells whether the
  // file is complete.
  const bool closed = archive_write_close(a) == ARCHIVE_OK;
  archive_write_free(a);
  return closed;
}

// Reads every entry back; with `to` set, also unpacks into that folder, which becomes the current
// one: names stay relative so that the SECURE options can refuse absolute ones and "..".
bool read_tar_gz(const fs::path& file, const fs::path* to) {
  archive* a = archive_read_new();
  // Every filter and format is accepted here; the check after the loop then proves that the
  // compression really was gzip rather than assuming it.
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  archive* disk = nullptr;
  if (to != nullptr) {
    fs::create_directories(*to);
    fs::current_path(*to);
    disk = archive_write_disk_new();
    archive_write_disk_set_options(disk, ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                             | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                             | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
  }
  // The file is opened by wide path again and read in 64 KiB blocks.
  if (archive_read_open_filename_w(a, file.wstring().c_str(), 64 * 1024) != ARCHIVE_OK)
    return fail("open for reading", a);
  std::map<std::string, std::string> seen;
  archive_entry* entry = nullptr;
  int r = ARCHIVE_OK;
  // The loop ends on any result other than OK; only ARCHIVE_EOF counts as success after it.
  while ((r = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
    const std::string name = archive_entry_pathname_utf8(entry);
    if (disk != nullptr && archive_write_header(disk, entry) != ARCHIVE_OK)
      return fail("unpack header", disk);
    std::string bytes;
    char buffer[4096];
    la_ssize_t n = 0;
    // Each 4096-byte chunk is kept for the comparison and, when unpacking, written to disk as
    // well; 0 ends the entry and a negative value is a read error.
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      if (disk != nullptr && archive_write_data(disk, buffer, static_cast<size_t>(n)) != n)
        return fail("unpack data", disk);
    }
    if (n < 0) return fail("read data", a);
    // Finishing an entry completes the file on disk before the next header is written.
    if (disk != nullptr && archive_write_finish_entry(disk) != ARCHIVE_OK)
      return fail("unpack finish", disk);
    seen[name] = bytes;
  }
  if (r != ARCHIVE_EOF) return fail("read header", a);
  // Filter 0 is the outermost one, the decompressor applied first.
  if (archive_filter_code(a, 0) != ARCHIVE_FILTER_GZIP) return fail("not gzip", nullptr);
  archive_read_free(a);
  if (disk != nullptr) archive_write_free(disk);
  // The maps must hold the same names with the same bytes, with no entry missing or extra.
  if (seen != kFiles) return fail("entries differ from what was written", nullptr);
  return true;
}

// A file that cannot be opened reads as an empty string, which then differs from the expected
// bytes.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main() {
  // A random suffix keeps runs from sharing a folder.
  const fs::path dir =
      fs::temp_directory_path() / ("zelq-archive-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const fs::path tarball = dir / "package.tar.gz";
  const fs::path unpacked = dir / "unpacked";
  const fs::path start = fs::current_path();
  // Short-circuit order: listing is tried only after writing succeeds, and unpacking only after
  // listing succeeds.
  bool ok =
      write_tar_gz(tarball) && read_tar_gz(tarball, nullptr) && read_tar_gz(tarball, &unpacked);
  fs::current_path(start);  // Windows keeps a current folder from being removed
  for (const auto& [name, bytes] : kFiles) {
    // Building the path from a u8string makes it treat the name as UTF-8 instead of the narrow
    // code page.
    const fs::path file = unpacked / fs::path(std::u8string(name.begin(), name.end()));
    if (ok && read_file(file) != bytes) ok = fail("unpacked file differs", nullptr);
  }
  if (ok) {
    std::cout << fs::file_size(tarball) << "-byte .tar.gz written, read back and unpacked:";
    for (const auto& [name, bytes] : kFiles) std::cout << " " << name;
    std::cout << "\n";
  }
  std::error_code ignored;
  // The error_code form keeps a failed cleanup from throwing, so the exit code depends on `ok`
  // alone.
  fs::remove_all(dir, ignored);
  return ok ? 0 : 1;
}
