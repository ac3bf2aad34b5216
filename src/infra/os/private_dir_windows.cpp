// Owner-only on Windows: a protected access list (nothing inherited from the parent) with one
// entry, full access for the current user.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), std::system_category()};
}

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

}  // namespace

std::error_code platform::make_private_dir(const fs::path& dir, IfExists if_exists) {
  auto descriptor = owner_only_descriptor();
  if (!descriptor) return last_error();
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
  if (::CreateDirectoryW(dir.c_str(), &attributes)) return {};
  const DWORD error = ::GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return {static_cast<int>(error), std::system_category()};
  std::error_code ec;
  if (if_exists == IfExists::Fail || !fs::is_directory(fs::symlink_status(dir, ec)))
    return std::make_error_code(std::errc::file_exists);
  if (if_exists == IfExists::MakePrivate) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted);
    const DWORD rc = ::SetNamedSecurityInfoW(
        const_cast<wchar_t*>(dir.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
        nullptr);
    if (rc != ERROR_SUCCESS) return {static_cast<int>(rc), std::system_category()};
  }
  return {};
}

}  // namespace zelq
