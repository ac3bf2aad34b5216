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

// As read_all, and the bytes must be valid UTF-8.
std::expected<std::string, std::string> read_utf8(const std::filesystem::path& file);

}  // namespace zelq::files
