// .tar.gz archives made in memory with libarchive, for the updater's tests (faults included).
#pragma once

#include <string>
#include <vector>

namespace zelq::test {

struct ArchiveEntry {
  std::string name;     // a folder when it ends with "/"
  std::string content;  // of a file
  std::string link;     // a symbolic link to this target when not empty
  unsigned mode = 0;    // permission bits; 0: 0755 for files and folders, 0777 for links
};

std::string tar_gz(const std::vector<ArchiveEntry>& entries);

}  // namespace zelq::test
