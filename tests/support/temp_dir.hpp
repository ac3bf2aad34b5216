// A fresh folder below the system temporary folder, removed with everything in it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace zelq::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// Writes `bytes` to `file`, creating its parent folders.
void write_file(const std::filesystem::path& file, std::string_view bytes);
std::string read_file(const std::filesystem::path& file);
// The text of `file` once another process has written a whole line to it (or whatever it holds
// when `limit` runs out).
std::string wait_for_line(const std::filesystem::path& file, std::chrono::milliseconds limit);

}  // namespace zelq::test
