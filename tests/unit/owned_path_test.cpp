// Paths a run owns, as another process can disturb them while they are made: the system calls in
// between are answered by the test (support/syscall_hook), in a process of its own.
#include "infra/os/owned_path.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/syscall_hook.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

// Ends the death test's process: 0 when every check held, 1 after printing the first that did not.
[[noreturn]] void end_with(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "failed: %s\n", what);
  std::fflush(stderr);
  std::_Exit(ok ? 0 : 1);
}

// Whether someone holds the lock on `path` (flock locks are per open file, so this process's own
// holder counts).
bool is_locked(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) ::close(fd);
  return locked;
}

class OwnedPathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  test::TempDir tmp;
};

// A file system on which locks fail: without its lock the path would look left behind to every
// other instance, so it is refused, and nothing of it stays.
TEST_F(OwnedPathTest, APathThatCannotBeLockedIsRefusedAndRemoved) {
  const fs::path file = tmp / "p.ipk", folder = tmp / "work";
  EXPECT_EXIT(
      {
        if (!test::hook_syscall(SYS_flock, [](auto&) { return ENOLCK; }))
          end_with(false, "no seccomp here");
        const bool file_refused = !OwnedPath::create(file, OwnedPath::Kind::File);
        const bool folder_refused = !OwnedPath::create(folder, OwnedPath::Kind::Folder);
        end_with(file_refused && folder_refused && !fs::exists(file) && !fs::exists(folder),
                 "created without a lock, or left behind");
      },
      ::testing::ExitedWithCode(0), "");
}

// Another instance's sweep removes the folder just after mkdir, before it is opened and locked:
// it is made again.
TEST_F(OwnedPathTest, AFolderRemovedBeforeItIsOpenedIsMadeAgain) {
  const fs::path folder = tmp / "work";
  EXPECT_EXIT(
      {
        std::atomic<int> removals = 0;
        test::hook_syscall(SYS_openat, [&](const auto& args) {
          const char* name = reinterpret_cast<const char*>(args[1]);
          if ((args[2] & O_DIRECTORY) != 0 && folder == name && removals++ == 0) ::rmdir(name);
          return 0;
        });
        auto owned = OwnedPath::create(folder, OwnedPath::Kind::Folder);
        end_with(owned && removals >= 2 && fs::is_directory(folder) && is_locked(folder),
                 "not made again, or not held");
      },
      ::testing::ExitedWithCode(0), "");
}

struct Planted {
  const char* what;
  mode_t mode;
  bool other_user;  // needs root to plant
};

// Someone else puts a folder of their own at the name between mkdir and open: it is never used,
// and never removed (it is not ours).
TEST_F(OwnedPathTest, AFolderPlantedBeforeItIsOpenedIsNeverUsed) {
  const Planted cases[] = {
      {"open to others", 0777, false},
      {"another user's, owner-only", 0700, true},
  };
  for (const Planted& planted : cases) {
    SCOPED_TRACE(planted.what);
    if (planted.other_user && ::geteuid() != 0) {
      std::printf("skipped without root (planting another user's folder needs it): %s\n",
                  planted.what);
      continue;
    }
    const fs::path folder = tmp / "work";
    EXPECT_EXIT(
        {
          std::atomic<bool> swapped = false;
          test::hook_syscall(SYS_openat, [&](const auto& args) {
            const char* name = reinterpret_cast<const char*>(args[1]);
            if ((args[2] & O_DIRECTORY) != 0 && folder == name && !swapped.exchange(true)) {
              ::rmdir(name);
              ::mkdir(name, 0700);
              ::chmod(name, planted.mode);
              if (planted.other_user && ::chown(name, 65534, 65534) != 0) std::_Exit(2);
              ::close(::creat((std::string(name) + "/theirs").c_str(), 0600));
            }
            return 0;
          });
          const bool refused = !OwnedPath::create(folder, OwnedPath::Kind::Folder);
          end_with(refused && fs::exists(folder / "theirs"), "used, or removed");
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove_all(folder);
  }
}

// A folder of this user, owner-only, put at the name after ours was opened (and before its name
// is checked): the entry named is not the one opened, so it is never used, and neither it nor
// ours, moved aside, is removed.
TEST_F(OwnedPathTest, AFolderSwappedAfterItIsOpenedIsNeverUsed) {
  const fs::path folder = tmp / "work", moved = tmp / "moved";
  EXPECT_EXIT(
      {
        std::atomic<bool> swapped = false;
        // lstat of the name (fstat of the opened folder names no path)
        test::hook_syscall(SYS_newfstatat, [&](const auto& args) {
          const char* name = reinterpret_cast<const char*>(args[1]);
          if (name != nullptr && folder == name && !swapped.exchange(true)) {
            ::rename(name, moved.c_str());
            ::mkdir(name, 0700);
            ::close(::creat((std::string(name) + "/theirs").c_str(), 0600));
          }
          return 0;
        });
        const bool refused = !OwnedPath::create(folder, OwnedPath::Kind::Folder);
        end_with(swapped && refused && fs::exists(folder / "theirs") && fs::exists(moved),
                 "used, removed, or never swapped");
      },
      ::testing::ExitedWithCode(0), "");
}

// Another instance's sweep removes the path after it is opened and before it is locked: what we
// would hold is gone, so it is made again.
TEST_F(OwnedPathTest, APathSweptBeforeItIsLockedIsMadeAgain) {
  for (const auto kind : {OwnedPath::Kind::File, OwnedPath::Kind::Folder}) {
    const fs::path path = tmp / (kind == OwnedPath::Kind::File ? "p.ipk" : "work");
    SCOPED_TRACE(path.filename().string());
    EXPECT_EXIT(
        {
          std::atomic<int> locks = 0;
          test::hook_syscall(SYS_flock, [&](const auto&) {
            if (locks++ == 0) fs::remove_all(path);
            return 0;
          });
          auto owned = OwnedPath::create(path, kind);
          end_with(owned && locks >= 2 && fs::exists(path) && is_locked(path),
                   "not made again, or not held");
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace zelq
