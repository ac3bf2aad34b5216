// Where the Samsung tool runs from and keeps its data: a folder of this user's alone.
#include "infra/samsung/samsung_cli.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/env_guard.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

TEST(SamsungCli, CreatesItsDataFolderForTheOwnerOnly) {
  test::TempDir tmp;
  test::EnvGuard home("HOME", tmp.path().string());
  const mode_t old_mask = ::umask(0);  // even a permissive mask must not widen it
  test::FakeApp app(tmp / "resources");
  auto cli = samsung::samsung_cli(app);
  ::umask(old_mask);
  ASSERT_TRUE(cli);
  EXPECT_EQ(cli->tool_path, tmp / "resources" / "samsung" / "apps2samsung-cli-x64");
  EXPECT_EQ(cli->data_dir, tmp / ".local/share/ZELQ TV INSTALL/samsung");
  struct stat st {};
  ASSERT_EQ(::stat(cli->data_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(samsung::samsung_cli(app)) << "an existing data folder is fine";
  // One an older version left open to others is made owner-only: it holds the same secrets.
  ::chmod(cli->data_dir.c_str(), 0755);
  EXPECT_TRUE(samsung::samsung_cli(app));
  ASSERT_EQ(::stat(cli->data_dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SamsungCli, UnusableDataFolderIsAWorkspaceFailure) {
  test::TempDir tmp;
  test::write_file(tmp / "file", "not a folder");
  test::EnvGuard home("HOME", (tmp / "file").string());
  test::FakeApp app(tmp.path());
  EXPECT_EQ(to_wire(samsung::samsung_cli(app).error()), "E_WORKSPACE");
}

}  // namespace
}  // namespace zelq
