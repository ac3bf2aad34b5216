// Whole-file reads with the operating system's error text.
#pragma once

#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace zelq::files {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen for a path of any encoding; null with errno set on failure.
FilePtr open(const std::filesystem::path& file, const char* mode);

// The file's bytes; the failure is the operating system's description.
std::expected<std::string, std::string> read_all(const std::filesystem::path& file);

// Writes `bytes` to a new file, readable and writable by the owner only. An entry that already
// exists at `file` (a file, or a link planted there) is an error and is never followed.
std::expected<void, std::string> write_new(const std::filesystem::path& file,
                                           std::string_view bytes);

// Asks the system to put the bytes of `file` on the device before this returns (fsync; on macOS
// F_FULLFSYNC, which also empties the drive's cache; FlushFileBuffers on Windows).
std::expected<void, std::string> sync_file(const std::filesystem::path& file);

// Renames `from` over `to` (a file, or nothing), and has the rename on the device before this
// returns: on POSIX by syncing the folder after it; on Windows the move is written through. A
// failure to sync once the rename is done is not reported (the file is in place): file systems
// that cannot sync a folder say so that way too.
std::expected<void, std::string> rename_durably(const std::filesystem::path& from,
                                                const std::filesystem::path& to);

// As read_all, and the bytes must be valid UTF-8.
std::expected<std::string, std::string> read_utf8(const std::filesystem::path& file);

}  // namespace zelq::files
