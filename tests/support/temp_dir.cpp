/*
 * Gives tests uniquely named temporary folders that are removed on destruction, plus whole-file
 * write and read helpers and a poll for a finished line.
 */
#include "support/temp_dir.hpp"

#include "infra/os/paths.hpp"
#include "infra/os/uuid.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace zelq::test {

TempDir::TempDir() {
  // A fresh random name, created exclusively.
  m_path = std::filesystem::temp_directory_path() / ("zelq-test-" + uuid_v4().value());
  // create_directory returns false when the name already exists, so a collision fails rather than
  // sharing a folder.
  if (!std::filesystem::create_directory(m_path)) throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights on the top folder are restored first so that remove_all can delete its entries;
  // errors are ignored so that the destructor never throws.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + paths::to_text(file));
}

std::string read_file(const std::filesystem::path& file) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string wait_for_line(const std::filesystem::path& file, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string text = read_file(file);
  // Polls every 10 ms; text without a final newline is returned as it stands once the limit
  // passes.
  while (!text.ends_with('\n') && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    text = read_file(file);
  }
  return text;
}

}  // namespace zelq::test
