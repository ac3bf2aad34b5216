// An update package (.tar.gz of the application folder) as the self-updater unpacks it and the
// release kit checks it: read with the same formats, and installed from the same folder of it.
// Written once so that the kit and the installer cannot come to disagree.
#pragma once

#include <archive.h>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zelq::package_archive {

struct ReaderCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderCloser>;

// A reader of the formats the updater unpacks, and no others: tar, gzipped or not. Null when
// libarchive cannot make one.
Reader new_reader();

// libarchive's description of the last failure on `a` (a reader or a writer); "unreadable" when
// it gives none.
std::string error_of(archive* a);

// An entry at the top of a package, as unpacked.
struct TopEntry {
  std::string name;
  bool folder;  // a folder itself, not a link to one
};

// The folder of a package that becomes the application folder, given the entries at its top:
// the single top-level entry's name when that entry is a folder; nullopt when it is the
// package's top itself. Pure.
std::optional<std::string> installed_folder(std::span<const TopEntry> top);

}  // namespace zelq::package_archive
