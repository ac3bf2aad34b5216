/*
 * Windows side of the file steps, with the same contracts as the POSIX ones. write_new uses
 * CreateFileW with CREATE_NEW, and sync_file uses FlushFileBuffers. rename_durably uses
 * MoveFileExW written through, and failures come back as the system's text.
 */
#include <windows.h>

#include "infra/os/files.hpp"
#include "infra/os/handle_windows.hpp"

namespace zelq::files {

std::expected<void, std::string> write_new(const std::filesystem::path& file,
                                           std::string_view bytes) {
  // CREATE_NEW fails on any existing entry, links included.
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_text());
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    // WriteFile takes a DWORD count, so the bytes go in chunks of at most 1 GiB (1u << 30); a 3
    // GiB buffer takes at least three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(h, bytes.data() + done, chunk, &n, nullptr)) {
      // The error is read before CloseHandle and DeleteFileW, which can change it.
      const DWORD error = ::GetLastError();
      ::CloseHandle(h);
      ::DeleteFileW(file.c_str());  // ours: it was created above
      return std::unexpected(error_text(error));
    }
    done += n;
  }
  ::CloseHandle(h);
  return {};
}

std::expected<void, std::string> sync_file(const std::filesystem::path& file) {
  // FlushFileBuffers needs a handle that may write.
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_text());
  const bool flushed = ::FlushFileBuffers(h) != 0;
  // Read before CloseHandle for the same reason.
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!flushed) return std::unexpected(error_text(error));
  return {};
}

std::expected<void, std::string> rename_durably(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
  // With write-through the call returns only once the move is on the disk, so no folder sync
  // follows.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(last_error_text());
  return {};
}

}  // namespace zelq::files
