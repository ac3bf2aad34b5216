#include "infra/os/files.hpp"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "infra/os/private_dir.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(WriteNew, CreatesAnOwnerOnlyFile) {
  test::TempDir tmp;
  ASSERT_TRUE(files::write_new(tmp / "p.ipk", "bytes"));
  EXPECT_EQ(test::read_file(tmp / "p.ipk"), "bytes");
  EXPECT_EQ(mode_of(tmp / "p.ipk"), 0600u);
}

TEST(WriteNew, NeverFollowsOrReusesWhatIsAlreadyThere) {
  test::TempDir tmp;
  test::write_file(tmp / "target", "precious");
  fs::create_symlink(tmp / "target", tmp / "link.ipk");
  EXPECT_FALSE(files::write_new(tmp / "link.ipk", "evil"));
  fs::create_symlink(tmp / "nowhere", tmp / "dangling.ipk");
  EXPECT_FALSE(files::write_new(tmp / "dangling.ipk", "evil"));
  EXPECT_FALSE(fs::exists(tmp / "nowhere"));
  EXPECT_FALSE(files::write_new(tmp / "target", "evil"));
  EXPECT_EQ(test::read_file(tmp / "target"), "precious");
}

// A full disk part-way through (here a file size limit) leaves no half-written file behind.
TEST(WriteNew, AFailedWriteRemovesWhatItCreated) {
  test::TempDir tmp;
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto written = files::write_new(tmp / "p.ipk", std::string(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(fs::exists(tmp / "p.ipk"));
}

TEST(PrivateDir, ExclusiveCreationRefusesAnExistingName) {
  test::TempDir tmp;
  ASSERT_FALSE(create_private_dir(tmp / "a" / "b", IfExists::Fail));
  EXPECT_EQ(mode_of(tmp / "a" / "b"), 0700u);
  EXPECT_TRUE(create_private_dir(tmp / "a" / "b", IfExists::Fail));
  EXPECT_FALSE(create_private_dir(tmp / "a" / "b", IfExists::Accept));
  fs::create_directory_symlink(tmp / "a", tmp / "planted");
  EXPECT_TRUE(create_private_dir(tmp / "planted", IfExists::Fail));
}

TEST(PrivateDir, AnExistingFolderOfOursIsTightenedToOwnerOnly) {
  test::TempDir tmp;
  fs::create_directory(tmp / "samsung");
  fs::permissions(tmp / "samsung", fs::perms(0755));
  EXPECT_FALSE(create_private_dir(tmp / "samsung", IfExists::Accept));
  EXPECT_EQ(mode_of(tmp / "samsung"), 0755u) << "a shared parent is taken as it is";
  EXPECT_FALSE(create_private_dir(tmp / "samsung", IfExists::MakePrivate));
  EXPECT_EQ(mode_of(tmp / "samsung"), 0700u);
}

}  // namespace
}  // namespace zelq
