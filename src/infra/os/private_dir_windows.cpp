// Owner-only on Windows: a protected access list (nothing inherited from the parent) with one
// entry, full access for the current user.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "infra/os/handle_windows.hpp"
#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

// The current user's SID as text ("S-1-5-21-..."), for an SDDL string.
std::wstring current_user_sid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> buffer(size);
  std::wstring text;
  if (::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR sid = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  ::CloseHandle(token);
  return text;
}

struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

// "D:P(A;OICI;FA;;;<user>)": protected, one entry giving the user full access to the folder and
// to what is created in it.
std::unique_ptr<void, LocalFreer> owner_only_descriptor() {
  const std::wstring sid = current_user_sid();
  if (sid.empty()) return nullptr;
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return nullptr;
  return std::unique_ptr<void, LocalFreer>(descriptor);
}

// What is at `dir`: a folder itself (not a junction or a link to one, which the standard library
// would follow), and whether the current user owns it.
struct Found {
  bool folder = false;
  bool owned = false;
};

Found look_at(const fs::path& dir) {
  HANDLE h =
      ::CreateFileW(dir.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  Found found;
  BY_HANDLE_FILE_INFORMATION info{};
  found.folder = ::GetFileInformationByHandle(h, &info) != 0
                 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  LPWSTR owner_text = nullptr;
  found.owned = ::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                  nullptr, nullptr, &descriptor)
                    == ERROR_SUCCESS
                && ::ConvertSidToStringSidW(owner, &owner_text) && current_user_sid() == owner_text;
  ::LocalFree(owner_text);
  ::LocalFree(descriptor);
  ::CloseHandle(h);
  return found;
}

}  // namespace

// The user's temporary folder is closed to other users already: a folder there that the user
// owns is the user's, and is made owner-only again when taken.
bool is_private_dir(const fs::path& dir) {
  const Found found = look_at(dir);
  return found.folder && found.owned;
}

// The temporary folder is the user's own, so there is no other place to go to (paths::
// private_temp_places has no fallback on Windows) and nobody else to hold a name in it.
bool platform::held_by_another_user(const fs::path&) {
  return false;
}

std::error_code platform::make_private_dir(const fs::path& dir, IfExists if_exists) {
  auto descriptor = owner_only_descriptor();
  if (!descriptor) return last_error();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  if (::CreateDirectoryW(dir.c_str(), &attributes)) return {};
  const DWORD error = ::GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return {static_cast<int>(error), std::system_category()};
  if (if_exists == IfExists::Fail || !look_at(dir).folder)
    return std::make_error_code(std::errc::file_exists);
  if (if_exists == IfExists::AcceptOwnerOnly && !is_private_dir(dir))
    return std::make_error_code(std::errc::permission_denied);
  if (if_exists == IfExists::MakePrivate || if_exists == IfExists::AcceptOwnerOnly) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted);
    const DWORD rc =
        ::SetNamedSecurityInfoW(const_cast<wchar_t*>(dir.c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, dacl, nullptr);
    if (rc != ERROR_SUCCESS) return {static_cast<int>(rc), std::system_category()};
  }
  return {};
}

}  // namespace zelq
