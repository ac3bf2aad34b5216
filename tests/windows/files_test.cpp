// Folders for secrets, paths a run owns, and the data folder, as Windows keeps them.
#include <aclapi.h>
#include <algorithm>
#include <optional>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "infra/os/files.hpp"
#include "infra/os/leftovers.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"
#include "infra/os/uuid.hpp"
#include "support/env_guard.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

struct AccessList {
  bool is_protected = false;         // nothing inherited from the parent folder
  std::vector<std::string> entries;  // "allow <SID>" or "deny <SID>", with the access mask
};

std::string sid_text(PSID sid) {
  LPSTR text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "?";
  std::string out = text;
  ::LocalFree(text);
  return out;
}

std::string current_user() {
  HANDLE token = nullptr;
  ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<char> buffer(size);
  ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  ::CloseHandle(token);
  return sid_text(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

// The folder's access list as the system reports it.
AccessList access_list(const fs::path& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  AccessList list;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  list.is_protected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ::GetAce(dacl, i, &ace);
    const auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE) {
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      list.entries.push_back("allow " + sid_text(&allowed->SidStart) + " "
                             + std::to_string(allowed->Mask));
    } else {
      list.entries.push_back("other");
    }
  }
  ::LocalFree(descriptor);
  return list;
}

// Wine accepts access lists but keeps none, so most of what they grant can only be checked on
// Windows itself.
bool under_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

const std::string full_access_for_user =
    "allow " + current_user() + " " + std::to_string(FILE_ALL_ACCESS);

bool grants_everyone(const AccessList& list) {
  return std::ranges::any_of(list.entries,
                             [](const std::string& e) { return e.starts_with("allow S-1-1-0 "); });
}

TEST(WindowsPrivateDir, IsProtectedWithOneEntryForTheUser) {
  test::TempDir tmp;
  ASSERT_FALSE(create_private_dir(tmp / "secrets" / "inner"));
  const AccessList list = access_list(tmp / "secrets" / "inner");
  const AccessList parent = access_list(tmp / "secrets");  // made with the defaults
  if (under_wine()) {
    // Wine keeps no access list, but makes the folder's Unix permissions from the one it was
    // created with, and reads those back: everyone's access is what a default folder has and a
    // private one must not.
    EXPECT_TRUE(grants_everyone(parent));
    EXPECT_FALSE(grants_everyone(list));
    EXPECT_NE(std::ranges::find(list.entries, full_access_for_user), list.entries.end());
    GTEST_SKIP() << "the rest needs Windows: Wine keeps no access lists";
  }
  EXPECT_TRUE(list.is_protected);
  EXPECT_EQ(list.entries, std::vector<std::string>{full_access_for_user});
  EXPECT_FALSE(parent.is_protected) << "parents get the default";
}

TEST(WindowsPrivateDir, AnExistingFolderIsMadePrivateOrRefusedAsAsked) {
  test::TempDir tmp;
  fs::create_directory(tmp / "ours");
  ASSERT_FALSE(access_list(tmp / "ours").is_protected);
  ASSERT_FALSE(create_private_dir(tmp / "ours", IfExists::MakePrivate));
  ASSERT_TRUE(fs::is_directory(tmp / "ours"));

  fs::create_directory(tmp / "someone else's");
  EXPECT_EQ(create_private_dir(tmp / "someone else's", IfExists::Fail),
            std::make_error_code(std::errc::file_exists));
  test::write_file(tmp / "file", "x");
  EXPECT_TRUE(create_private_dir(tmp / "file", IfExists::Accept)) << "a file is never a folder";

  if (under_wine()) GTEST_SKIP() << "Wine keeps no access lists";
  const AccessList list = access_list(tmp / "ours");
  EXPECT_TRUE(list.is_protected);
  EXPECT_EQ(list.entries, std::vector<std::string>{full_access_for_user});
}

TEST(WindowsOwnedPath, HeldPathsSurviveASweepAndGoWithTheirOwner) {
  test::TempDir tmp;
  for (const auto kind : {OwnedPath::Kind::File, OwnedPath::Kind::Folder}) {
    const fs::path path = tmp / uuid_v4().value();
    {
      auto owned = OwnedPath::create(path, kind);
      ASSERT_TRUE(owned) << owned.error();
      if (kind == OwnedPath::Kind::Folder) test::write_file(path / "key", "secret");
      EXPECT_FALSE(OwnedPath::create(path, kind)) << "an existing entry is never reused";
      remove_if_unowned(path);
      EXPECT_TRUE(fs::exists(path)) << "held by a live owner";
    }
    EXPECT_FALSE(fs::exists(path)) << "removed by its owner";
  }
}

TEST(WindowsOwnedPath, WhatNoOwnerHoldsIsSwept) {
  test::TempDir tmp;
  const fs::path file = tmp / "left-file", folder = tmp / "left-folder";
  test::write_file(file, "x");
  test::write_file(folder / "inner" / "key", "secret");
  remove_if_unowned(file);
  remove_if_unowned(folder);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(folder));
}

// A leftover of a killed run in the session folder, and an update's installer that has run, go
// at the next start; unrelated names stay.
TEST(WindowsOwnedPath, StartSweepsLeftoversByTheirNamesOnly) {
  test::TempDir home;
  test::EnvGuard appdata("APPDATA", home.path().string());
  test::EnvGuard tmp("TMP", (home / "Temp").string());
  fs::create_directories(home / "Temp");
  const auto sessions = paths::sessions_dir();
  ASSERT_TRUE(sessions);
  const std::vector<fs::path> leftovers = {
      *sessions / uuid_v4().value(),
      home / "Temp" / ("zelq-update-" + uuid_v4().value()) / "zelq-tv-install-setup.exe"};
  const std::vector<fs::path> unrelated = {*sessions / "notes",
                                           home / "Temp" / "zelq-update-x" / "setup.exe",
                                           home / "Temp" / "setup.exe"};
  for (const fs::path& path : leftovers) test::write_file(path, "x");
  for (const fs::path& path : unrelated) test::write_file(path, "x");
  // The update's folder is the leftover, not only the setup program in it.
  const fs::path update_folder = leftovers[1].parent_path();
  sweep_leftovers({});
  for (const fs::path& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(update_folder));
  for (const fs::path& path : unrelated) EXPECT_TRUE(fs::exists(path)) << path;
}

// A junction at `link` to the folder `target`, as "mklink /J" makes one; false where the system
// cannot make it.
bool make_junction(const fs::path& link, const fs::path& target) {
  struct MountPoint {  // REPARSE_DATA_BUFFER's mount point form (ntifs.h)
    DWORD tag;
    WORD data_length, reserved;
    WORD substitute_offset, substitute_length, print_offset, print_length;
    wchar_t names[1024];
  } buffer{};
  const std::wstring print = fs::absolute(target).wstring();
  const std::wstring substitute = L"\\??\\" + print;
  if (substitute.size() + print.size() + 2 > std::size(buffer.names)) return false;
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.substitute_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  buffer.print_offset = static_cast<WORD>(buffer.substitute_length + sizeof(wchar_t));
  buffer.print_length = static_cast<WORD>(print.size() * sizeof(wchar_t));
  std::copy(substitute.begin(), substitute.end(), buffer.names);
  std::copy(print.begin(), print.end(), buffer.names + substitute.size() + 1);
  buffer.data_length =
      static_cast<WORD>(4 * sizeof(WORD) + buffer.print_offset + buffer.print_length + 2);
  std::error_code ec;
  fs::create_directory(link, ec);
  HANDLE h = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const bool made = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &buffer, 8 + buffer.data_length,
                                      nullptr, 0, &returned, nullptr);
  ::CloseHandle(h);
  return made && fs::exists(link / "precious", ec);
}

// A junction inside a folder being removed (which a tool may make in its home) goes itself; the
// folder it points to keeps everything. So does a read-only file inside.
TEST(WindowsOwnedPath, RemovalNeverFollowsAJunction) {
  test::TempDir tmp;
  test::write_file(tmp / "target" / "precious", "precious");
  enum class By { Owner, Sweep };
  for (const By by : {By::Owner, By::Sweep}) {
    SCOPED_TRACE(by == By::Owner ? "by its owner" : "by the sweep");
    const fs::path path = tmp / uuid_v4().value();
    std::optional<OwnedPath> owned;
    if (by == By::Owner) {
      auto created = OwnedPath::create(path, OwnedPath::Kind::Folder);
      ASSERT_TRUE(created) << created.error();
      owned.emplace(std::move(*created));
    }
    test::write_file(path / "inner" / "key", "secret");
    fs::permissions(path / "inner" / "key", fs::perms::owner_read);
    if (!make_junction(path / "inner" / "junction", tmp / "target"))
      GTEST_SKIP() << "this system makes no junctions";
    if (by == By::Owner)
      owned.reset();
    else
      remove_if_unowned(path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(test::read_file(tmp / "target" / "precious"), "precious");
  }
}

// The roaming application-data folder as the system names it.
fs::path roaming_app_data() {
  PWSTR raw = nullptr;
  EXPECT_TRUE(SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw)));
  fs::path folder = raw ? fs::path(raw) : fs::path();
  ::CoTaskMemFree(raw);
  return folder;
}

TEST(WindowsPaths, DataFolderIsBelowAppData) {
  test::TempDir home;
  test::EnvGuard appdata("APPDATA", (home / "Roaming ñ").string());
  EXPECT_EQ(paths::data_file(), home / "Roaming ñ" / "ZELQ TV INSTALL" / "tv.json");
  test::EnvGuard unset("APPDATA", std::nullopt);
  const fs::path known = roaming_app_data();
  ASSERT_FALSE(known.empty());
  EXPECT_EQ(paths::data_file(), known / "ZELQ TV INSTALL" / "tv.json")
      << "the known folder, when unset";
}

// The exclusive create-and-write the self-updater puts its setup program through.
TEST(WindowsWriteNew, WritesANewFileOnly) {
  test::TempDir tmp;
  ASSERT_TRUE(files::write_new(tmp / "setup.exe", "bytes"));
  EXPECT_EQ(test::read_file(tmp / "setup.exe"), "bytes");
  ASSERT_TRUE(files::write_new(tmp / "empty.exe", ""));
  EXPECT_EQ(fs::file_size(tmp / "empty.exe"), 0u);
}

TEST(WindowsWriteNew, NeverReusesWhatIsAlreadyThere) {
  test::TempDir tmp;
  test::write_file(tmp / "setup.exe", "precious");
  const auto over_file = files::write_new(tmp / "setup.exe", "evil");
  ASSERT_FALSE(over_file);
  EXPECT_FALSE(over_file.error().empty());
  EXPECT_EQ(test::read_file(tmp / "setup.exe"), "precious") << "neither replaced nor truncated";
  fs::create_directory(tmp / "folder.exe");
  EXPECT_FALSE(files::write_new(tmp / "folder.exe", "evil"));
  EXPECT_TRUE(fs::is_directory(tmp / "folder.exe"));
}

// A write that fails part-way (as on a full disk) removes the file it created. ctest runs this
// under a file size limit (ulimit -f, with SIGXFSZ ignored: see CMakeLists.txt), which it names
// in ZELQ_FILE_SIZE_LIMIT_KB; a write past the limit then fails.
TEST(WindowsWriteNew, AFailedWriteRemovesWhatItCreated) {
  const char* limit = std::getenv("ZELQ_FILE_SIZE_LIMIT_KB");
  if (limit == nullptr) GTEST_SKIP() << "needs a file size limit; ctest runs it with one";
  test::TempDir tmp;
  const std::size_t too_big = (std::stoul(limit) + 64) * 1024;
  const auto written = files::write_new(tmp / "setup.exe", std::string(too_big, 'x'));
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().empty());
  EXPECT_FALSE(fs::exists(tmp / "setup.exe"));
}

}  // namespace
}  // namespace zelq
