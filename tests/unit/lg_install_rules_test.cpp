/*
 * Tests the rules the television install applies before anything runs: which addresses and
 * passphrases are accepted, the argument lists built for each command-line step, and how a per-run
 * session folder is made and removed. Addresses and passphrases are checked against lists of
 * accepted and rejected strings. The argument builders are compared with exact vectors. The
 * session tests point HOME at a temporary folder so the data folder lands there.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "infra/lg/install_pipeline.hpp"
#include "infra/lg/webos_cli.hpp"
#include "infra/os/session_workspace.hpp"
#include "support/env_guard.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

// Accepted addresses lie in 10.x, 172.16–172.31 and 192.168.x; 172.15 and 172.32 sit just outside
// the middle range. The rejected list requires exactly four plain decimal parts from 0 to 255,
// with no leading zeros ("001", "01"), signs, hex, blanks, trailing dot or empty part.
TEST(AddressCheck, OnlyPrivateDottedDecimal) {
  for (std::string_view ok : {"10.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.1.20",
                              "192.168.0.0", "10.255.255.255"}) {
    EXPECT_TRUE(lg::is_private_ipv4(ok)) << ok;
  }
  for (std::string_view bad :
       {"172.15.0.1", "172.32.0.1", "192.169.0.1", "8.8.8.8", "192.168.001.2", "192.168.1",
        "192.168.1.2.3", "192.168.1.256", "10.0.0.1.", " 10.0.0.1", "10.0.0.-1", "10.0.0.+1",
        "10.0.0.1a", "", "10..0.1", "0x0a.0.0.1", "10.0.0.01"}) {
    EXPECT_FALSE(lg::is_private_ipv4(bad)) << bad;
  }
}

// Length is exactly six ("AbC12" and "AbC1234" fail), and only ASCII letters and digits count.
// "abcdé" is six bytes in UTF-8 yet still fails, so the check is more than a byte count plus a
// letter test.
TEST(PassphraseCheck, SixAsciiLettersOrDigits) {
  for (std::string_view ok : {"AbC123", "abcdef", "000000", "ZZZZZZ"})
    EXPECT_TRUE(lg::is_valid_passphrase(ok)) << ok;
  for (std::string_view bad :
       {"AbC12", "AbC1234", "AbC 12", "AbC-12", "AbCé1", "abcdé", "", "ABC12\n"}) {
    EXPECT_FALSE(lg::is_valid_passphrase(bad)) << bad;
  }
}

// Every step names the device "vedozo". A package path containing blanks stays one vector element,
// with no quoting or splitting.
TEST(WebosCli, EachStepNamesTheDeviceAndItsArgumentsAsTheToolsTakeThem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lg::setup_device_args("192.168.1.50"),
            (V{"--add", "vedozo", "-i", "host=192.168.1.50", "-i", "port=9922", "-i",
               "username=prisoner"}));
  EXPECT_EQ(lg::get_key_args(), (V{"--device", "vedozo", "--getkey"}));
  EXPECT_EQ(lg::install_args("/tmp/with blanks/zelq.ipk"),
            (V{"--device", "vedozo", "/tmp/with blanks/zelq.ipk"}));
  EXPECT_EQ(lg::remove_args(), (V{"--device", "vedozo", "--remove", "com.zelq.iptvplayer"}));
  EXPECT_EQ(lg::launch_args(), (V{"--device", "vedozo", "com.zelq.iptvplayer"}));
}

// The scope ends before the last two checks, so they see what dropping both workspaces leaves. The
// folder and the whole nested .ssh folder inside it are gone, and Sessions is empty again.
TEST(SessionWorkspace, FreshOwnerOnlyFoldersRemovedWithTheirContent) {
  test::TempDir tmp;
  test::EnvGuard home("HOME", tmp.path().string());
  const auto sessions = tmp / ".local/share/ZELQ TV INSTALL/Sessions";
  std::filesystem::path first_path;
  {
    auto first = SessionWorkspace::create();
    auto second = SessionWorkspace::create();
    ASSERT_TRUE(first && second);
    first_path = first->path();
    EXPECT_EQ(first->path().parent_path(), sessions);
    EXPECT_NE(first->path(), second->path());
    // Only the length of the folder name is checked, not its characters.
    EXPECT_EQ(first->path().filename().string().size(), 36u);
    for (const auto& dir : {sessions, first->path()}) {
      struct stat st {};
      ASSERT_EQ(::stat(dir.c_str(), &st), 0);
      // Both the Sessions parent and each workspace must be owner-only, 0700.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    const std::string text = first->path().string();
    // All three variables point at the workspace, so whatever the tools keep under a home folder
    // lands inside it.
    EXPECT_EQ(first->env(), (EnvPairs{{"APPDATA", text}, {"HOME", text}, {"USERPROFILE", text}}));
    test::write_file(first->path() / ".ssh/vedozo_webos", "key");
  }
  EXPECT_FALSE(std::filesystem::exists(first_path));
  EXPECT_TRUE(std::filesystem::is_empty(sessions));
}

// With HOME unset there is no sessions folder, so create fails rather than falling back. in_dir
// refuses a parent that is a regular file.
TEST(SessionWorkspace, NoDataFolderNoSession) {
  test::EnvGuard home("HOME", std::nullopt);
  EXPECT_FALSE(SessionWorkspace::create());
  test::TempDir tmp;
  test::write_file(tmp / "file", "x");
  EXPECT_FALSE(SessionWorkspace::in_dir(tmp / "file"));
}

}  // namespace
}  // namespace zelq
