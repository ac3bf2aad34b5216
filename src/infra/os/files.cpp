/*
 * Opens and reads files whole by path on every platform. open uses the wide-character _wfopen on
 * Windows, and plain fopen elsewhere. read_all pulls the bytes through a 64 KiB buffer until end
 * of file, and read_utf8 checks what read_all returned.
 */
#include "infra/os/files.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "domain/text.hpp"

namespace zelq::files {

FilePtr open(const std::filesystem::path& file, const char* mode) {
#ifdef _WIN32
  // Each byte of the narrow mode becomes one wide character, which is right for the plain ASCII
  // fopen modes.
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return FilePtr(::_wfopen(file.c_str(), wide_mode.c_str()));
#else
  return FilePtr(std::fopen(file.c_str(), mode));
#endif
}

std::expected<std::string, std::string> read_all(const std::filesystem::path& file) {
  FilePtr in = open(file, "rb");
  if (!in) return std::unexpected(std::generic_category().message(errno));
  std::string out;
  char buffer[64 * 1024];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) out.append(buffer, n);
  // fread returns 0 both at end of file and on an error; ferror tells them apart, so a failed read
  // never passes for a whole file.
  if (std::ferror(in.get()) != 0) return std::unexpected(std::generic_category().message(errno));
  return out;
}

std::expected<std::string, std::string> read_utf8(const std::filesystem::path& file) {
  auto bytes = read_all(file);
  if (bytes && !is_valid_utf8(*bytes))
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  return bytes;
}

}  // namespace zelq::files
