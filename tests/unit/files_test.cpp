/*
 * Checks the file and folder helpers used in shared places. write_new creates a new owner-only
 * file, never writes through an existing name or link, and removes its file when writing fails.
 * create_private_dir makes owner-only folders, with a policy for a name that already exists.
 * take_private_dir claims a per-user folder only when the name is free or already holds this
 * user's owner-only folder. Both folder helpers return a result that is empty on success, so their
 * success is asserted false, while write_new is true on success.
 */
#include "infra/os/files.hpp"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "infra/os/private_dir.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

// lstat describes a link itself rather than its target. Only the nine permission bits are kept, so
// the result compares directly with 0600 or 0700. A failed lstat leaves st zeroed and gives 0.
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
  // The link points at an existing file; following it would overwrite precious.
  EXPECT_FALSE(files::write_new(tmp / "link.ipk", "evil"));
  fs::create_symlink(tmp / "nowhere", tmp / "dangling.ipk");
  // A dangling link is refused too, since following it would create nowhere.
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
  // SIGXFSZ is ignored so that going past the limit makes the write fail with an error instead of
  // ending the process.
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // A 4096-byte limit makes the 64 KiB write fail part-way. Limit and handler are restored before
  // any check, so a failing expectation cannot leave them in place.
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
  // Also creates the missing parent a.
  ASSERT_FALSE(create_private_dir(tmp / "a" / "b", IfExists::Fail));
  EXPECT_EQ(mode_of(tmp / "a" / "b"), 0700u);
  EXPECT_TRUE(create_private_dir(tmp / "a" / "b", IfExists::Fail));
  // Accept takes the existing folder without complaint.
  EXPECT_FALSE(create_private_dir(tmp / "a" / "b", IfExists::Accept));
  fs::create_directory_symlink(tmp / "a", tmp / "planted");
  // A link to a folder is an existing name as well, and Fail refuses it rather than following it.
  EXPECT_TRUE(create_private_dir(tmp / "planted", IfExists::Fail));
}

TEST(PrivateDir, AnExistingFolderOfOursIsTightenedToOwnerOnly) {
  test::TempDir tmp;
  fs::create_directory(tmp / "samsung");
  fs::permissions(tmp / "samsung", fs::perms(0755));
  // Accept leaves the mode as it is; MakePrivate then tightens it.
  EXPECT_FALSE(create_private_dir(tmp / "samsung", IfExists::Accept));
  EXPECT_EQ(mode_of(tmp / "samsung"), 0755u) << "a shared parent is taken as it is";
  EXPECT_FALSE(create_private_dir(tmp / "samsung", IfExists::MakePrivate));
  EXPECT_EQ(mode_of(tmp / "samsung"), 0700u);
}

// This user's folder in the shared temporary folder: made owner-only, or taken only when it is
// one already; whatever else someone put at its name is refused and left as it is.
TEST(PrivateDir, TakesOnlyThisUsersOwnerOnlyFolder) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    bool taken;
    // Marks cases that must change a folder's owner, which only root may do.
    bool needs_root = false;
  };
  const Case cases[] = {
      {"nothing there yet", [](const fs::path&) {}, true},
      {"our own, owner-only",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0700));
       },
       true},
      {"a link to a folder",
       [](const fs::path& p) { fs::create_directory_symlink(p.parent_path() / "elsewhere", p); },
       false},
      // owner-only, like the folder it stands in for: only its type gives it away
      {"a file",
       [](const fs::path& p) {
         test::write_file(p, "x");
         fs::permissions(p, fs::perms(0600));
       },
       false},
      {"a folder others may enter",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0777));
       },
       false},
      {"another user's, owner-only",
       [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms(0700));
         // Giving the folder to another uid keeps it owner-only but not this user's, so only an
         // ownership check can refuse it.
         ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) {
      std::printf("skipped without root (another user's folder needs it): %s\n", c.what);
      continue;
    }
    test::TempDir tmp;
    fs::create_directory(tmp / "elsewhere");
    const fs::path dir = tmp / "zelq-tv-install-1000";
    c.plant(dir);
    // The type is read without following links, so a planted link is compared as a link.
    const auto before = fs::symlink_status(dir).type();
    EXPECT_EQ(!take_private_dir(dir), c.taken);
    if (c.taken) {
      EXPECT_EQ(mode_of(dir), 0700u);
    } else {
      EXPECT_EQ(fs::symlink_status(dir).type(), before) << "left as it was";
      // Nothing may have been created through a planted link into elsewhere.
      EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
    }
  }
  test::TempDir tmp;
  // take_private_dir does not create missing parents, so it reports failure here.
  EXPECT_TRUE(take_private_dir(tmp / "missing" / "zelq-tv-install-1000"))
      << "a missing temporary folder is not made";
}

}  // namespace
}  // namespace zelq
