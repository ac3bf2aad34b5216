// The lock is the owner's open handle, which shares reading and writing but not deletion: while it
// is open, nobody can open the path for deletion. The system closes it however the program ends.
//
// Removal never goes through the standard library, whose remove_all follows junctions (MinGW's
// does) and would empty the folder a junction inside ours points to. Each entry is opened without
// following it and removed through its handle; a junction or link goes itself, never what it
// points to.
#include <cstddef>
#include <string_view>
#include <windows.h>

#include "infra/os/handle_windows.hpp"
#include "infra/os/owned_path.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

// `path` itself, opened for deletion without following it. Nobody may delete or rename it while
// it is open (no delete sharing), so a folder's entries are found under the same name while it is
// emptied; an entry someone else holds that way is left for a later sweep.
Handle open_for_deletion(const fs::path& path) {
  return Handle(::CreateFileW(
      path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Marks what `h` names for deletion when its last handle closes. A read-only entry is made
// writable first, as the system refuses to delete it otherwise.
void delete_on_close(HANDLE h, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

void remove_opened(HANDLE h, const fs::path& path);

// Everything in the folder `dir`, listed through `h`, the caller's handle to it (opened with
// FILE_LIST_DIRECTORY). Listing by name would open the folder again, which a handle holding it
// for deletion without delete sharing refuses on some systems (Wine's FindFirstFile does).
void remove_entries(HANDLE h, const fs::path& dir) {
  alignas(FILE_ID_BOTH_DIR_INFO) std::byte buffer[64 * 1024];
  while (::GetFileInformationByHandleEx(h, FileIdBothDirectoryInfo, buffer, sizeof buffer)) {
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        const fs::path path = dir / name;
        if (Handle opened = open_for_deletion(path)) remove_opened(opened.get(), path);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

// What `h` names: a folder is emptied first, unless it is a reparse point (a junction, a link),
// whose target is never entered.
void remove_opened(HANDLE h, const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return;
  const bool reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !reparse) remove_entries(h, path);
  delete_on_close(h, info.dwFileAttributes);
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
  // A folder is emptied while the lock holds it in place; the lock, which denies deletion to
  // everyone (us included), then goes, and the folder itself after it. What cannot go now goes
  // at a later start's sweep.
  BY_HANDLE_FILE_INFORMATION info{};
  const HANDLE lock = reinterpret_cast<HANDLE>(m_handle);
  if (::GetFileInformationByHandle(lock, &info)
      && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    remove_entries(lock, m_path);
  ::CloseHandle(lock);
  if (Handle h = open_for_deletion(m_path)) remove_opened(h.get(), m_path);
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
  Handle h = open_for_deletion(path);
  if (!h) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h.get(), &info)
      || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return;
  remove_opened(h.get(), path);
}

}  // namespace zelq
