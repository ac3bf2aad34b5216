// .tar.gz archives made in memory with libarchive, for the updater's tests (faults included).
#pragma once

#include <string>
#include <vector>

namespace zelq::test {

// Every member has a default, so that a row names only what it needs.
struct ArchiveEntry {
  std::string name{};      // a folder when it ends with "/"
  std::string content{};   // of a file (or written through a hard link)
  std::string link{};      // a symbolic link to this target when not empty
  unsigned mode = 0;       // permission bits; 0: 0755 for files and folders, 0777 for links
  std::string hardlink{};  // a hard link to this path when not empty
  bool fifo = false;       // a named pipe
};

std::string tar_gz(const std::vector<ArchiveEntry>& entries);

// The tar inside a .tar.gz, for a test to check what a made archive holds.
std::string gunzip(const std::string& gz);

// `entries` and, at the top beside them, the application folder's mark naming each of their
// top-level entries and itself: what an update package must hold, so that a row fails for its
// own fault and not for lacking one.
std::vector<ArchiveEntry> marked(std::vector<ArchiveEntry> entries);

}  // namespace zelq::test
