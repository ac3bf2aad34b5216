// Installing an update archive: unpacked beside the installed folder, checked, swapped in, and
// refused (with nothing changed) when it would reach outside or could not run.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/updater/archive_install.hpp"
#include "support/archive_maker.hpp"
#include "support/temp_dir.hpp"

namespace zelq::app::updater {
namespace {

namespace fs = std::filesystem;

class UpdateInstall : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path app = dir / "app";
  void SetUp() override {
    test::write_file(app / "zelq-tv-install", "old program");
    test::write_file(app / "resources/old.txt", "old");
  }
  std::vector<std::string> parent_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(UpdateInstall, SwapsTheNewFolderInAndLeavesNothingBehind) {
  for (const std::string prefix : {"", "zelq-tv-install-0.3.1/"}) {
    const auto archive = test::tar_gz({{prefix + "zelq-tv-install", "new program " + prefix, ""},
                                       {prefix + "resources/", "", ""},
                                       {prefix + "resources/new.txt", "new", ""},
                                       {prefix + "resources/link", "", "new.txt"}});
    auto installed = install_archive(archive, app, "zelq-tv-install");
    ASSERT_TRUE(installed) << prefix << installed.error();
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "new program " + prefix);
    EXPECT_FALSE(fs::exists(app / "resources/old.txt"));
    EXPECT_EQ(test::read_file(app / "resources/link"), "new");
    struct stat st {};
    ::stat(app.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"})
        << "no staging or old folder is left";
  }
}

TEST_F(UpdateInstall, InstallsNoSetIdStickyOrWritableByOthersBits) {
  const auto archive = test::tar_gz({{"zelq-tv-install", "new", "", 06755},
                                     {"resources/open.txt", "x", "", 0777},
                                     {"resources/sticky", "x", "", 01755}});
  ASSERT_TRUE(install_archive(archive, app, "zelq-tv-install"));
  for (const char* name : {"zelq-tv-install", "resources/open.txt", "resources/sticky"}) {
    struct stat st {};
    ASSERT_EQ(::stat((app / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << name;
  }
}

TEST_F(UpdateInstall, RefusesEntriesThatLeaveTheFolderAndChangesNothing) {
  const std::vector<std::vector<test::ArchiveEntry>> bad = {
      {{"zelq-tv-install", "x", ""}, {"../escaped.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"resources/../../escaped.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"/tmp/zelq-absolute-escape.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"resources/out", "", "../../outside"}},
      {{"zelq-tv-install", "x", ""}, {"resources/abs", "", "/etc/passwd"}},
      {{"resources/only.txt", "no program", ""}},
      // Each link stays inside on its own; followed through the other, "e" leads out.
      {{"zelq-tv-install", "x", ""}, {"d/", "", ""}, {"d/up", "", ".."}, {"e", "", "d/up/.."}},
      // Inside the unpacked folder, but the installed folder is TOP, one level deeper.
      {{"TOP/zelq-tv-install", "x", ""}, {"TOP/resources/up", "", "../.."}},
      {{"zelq-tv-install", "x", ""}, {"a", "", "b"}, {"b", "", "a"}},
      // A program that cannot start must not replace one that can.
      {{"zelq-tv-install", "x", "", 0644}},
      {{"zelq-tv-install", "", "resources/real"}, {"resources/real", "x", ""}},
  };
  for (const auto& entries : bad) {
    EXPECT_FALSE(install_archive(test::tar_gz(entries), app, "zelq-tv-install"))
        << entries.back().name;
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old program");
    EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
  }
  EXPECT_FALSE(fs::exists("/tmp/zelq-absolute-escape.txt"));
  EXPECT_FALSE(install_archive("not an archive", app, "zelq-tv-install"));
  EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
}

}  // namespace
}  // namespace zelq::app::updater
