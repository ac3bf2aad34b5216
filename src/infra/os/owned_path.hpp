// A file or folder that this run of the program creates, uses and removes, locked for as long as
// it lives. The lock tells every other instance of the program that the path is in use; a path a
// killed or crashed run left behind has no lock, and the next start removes it
// (sweep_leftovers). The lock goes with the process, however it ends.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelq {

class OwnedPath {
 public:
  enum class Kind { File, Folder };

  // Creates `path`: an empty owner-only file open for writing, or an owner-only folder, and locks
  // it. Whatever is at `path` already (a link included) is an error, never reused or followed;
  // so is a path that cannot be locked (it would look left behind to every other instance). The
  // failure is the system's error text.
  static std::expected<OwnedPath, std::string> create(const std::filesystem::path& path, Kind kind);

  OwnedPath(OwnedPath&& other) noexcept;
  OwnedPath& operator=(OwnedPath&&) = delete;
  ~OwnedPath();  // removes the file, or the folder with everything in it; then unlocks

  const std::filesystem::path& path() const { return m_path; }

  // Appends to a file; the failure is the system's error text.
  std::expected<void, std::string> write(std::string_view bytes);

 private:
  OwnedPath(std::filesystem::path path, std::intptr_t handle)
      : m_path(std::move(path)), m_handle(handle) {}

  std::filesystem::path m_path;
  std::intptr_t m_handle;  // the open, locked file or folder; -1 once moved from
};

// Removes the file or folder at `path` unless a live OwnedPath (of any instance) holds it. Links,
// special files and what belongs to another user are left alone; a folder's links and junctions
// go themselves, never what they point to.
void remove_if_unowned(const std::filesystem::path& path);

}  // namespace zelq
