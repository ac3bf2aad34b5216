// The lock is the owner's open handle, which shares reading and writing but not deletion: while it
// is open, nobody can open the path for deletion. The system closes it however the program ends.
#include <system_error>
#include <windows.h>

#include "infra/os/owned_path.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

std::string last_error_text() {
  return std::system_category().message(static_cast<int>(::GetLastError()));
}

// A file or a folder with everything in it; what cannot go now goes at a later start's sweep.
void remove_path(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

std::expected<OwnedPath, std::string> OwnedPath::create(const fs::path& path, Kind kind) {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE h = INVALID_HANDLE_VALUE;
  if (kind == Kind::File) {
    // CREATE_NEW fails on any existing entry, links included.
    h = ::CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  } else if (::CreateDirectoryW(path.c_str(), nullptr)) {
    h = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, share, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_text());
  return OwnedPath(path, reinterpret_cast<std::intptr_t>(h));
}

OwnedPath::OwnedPath(OwnedPath&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(other.m_handle) {
  other.m_handle = -1;
}

OwnedPath::~OwnedPath() {
  if (m_handle < 0) return;
  // The lock first: it keeps the path itself from being deleted, by us too.
  ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  remove_path(m_path);
}

std::expected<void, std::string> OwnedPath::write(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(reinterpret_cast<HANDLE>(m_handle), bytes.data(), chunk, &written, nullptr))
      return std::unexpected(last_error_text());
    bytes.remove_prefix(written);
  }
  return {};
}

void remove_if_unowned(const fs::path& path) {
  // Opening for deletion fails with a sharing violation while an owner holds its handle.
  HANDLE h = ::CreateFileW(
      path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
  remove_path(path);
}

}  // namespace zelq
