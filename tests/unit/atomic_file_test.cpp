// Files replaced whole: the new bytes or the old, never a part, also after a power cut, and
// nothing left beside them.
#include "infra/os/atomic_file.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include "infra/release/feed_freshness.hpp"
#include "infra/saved_tv_file.hpp"
#include "release_kit/key_dir.hpp"
#include "support/syscall_hook.hpp"
#include "support/temp_dir.hpp"

namespace zelq::files {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const fs::path& p) {
  return static_cast<unsigned>(fs::status(p).permissions()) & 0777u;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::ranges::sort(out);
  return out;
}

TEST(ReplaceFile, WritesOrReplacesWholeWithTheAccessAsked) {
  test::TempDir dir;
  ASSERT_TRUE(replace_file(dir / "mark.json", "first"));
  EXPECT_EQ(mode_of(dir / "mark.json"), 0600u);
  ASSERT_TRUE(replace_file(dir / "mark.json", "second, longer"));
  EXPECT_EQ(test::read_file(dir / "mark.json"), "second, longer");
  ASSERT_TRUE(replace_file(dir / "site.json", "public", Access::Everyone));
  EXPECT_EQ(mode_of(dir / "site.json"), 0644u);

  test::write_file(dir / "package", std::string(3 << 20, 'p'));
  ASSERT_TRUE(replace_with_copy(dir / "copy", dir / "package", Access::Everyone));
  EXPECT_EQ(test::read_file(dir / "copy"), test::read_file(dir / "package"));
  EXPECT_EQ(mode_of(dir / "copy"), 0644u);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"copy", "mark.json", "package", "site.json"}));
}

TEST(ReplaceFile, AFailureLeavesTheOldFileAndNoTemporaryOne) {
  test::TempDir dir;
  ASSERT_TRUE(replace_file(dir / "kept", "old"));
  fs::create_directory(dir / "a folder");
  EXPECT_FALSE(replace_file(dir / "a folder", "x")) << "a file never replaces a folder";
  EXPECT_FALSE(replace_with_copy(dir / "kept", dir / "missing"));
  EXPECT_FALSE(replace_file(dir / "no such folder" / "f", "x"));
  EXPECT_EQ(test::read_file(dir / "kept"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a folder", "kept"}));
}

// What the system calls watched while every writer ran show wrong: each file must have its bytes
// synced before its rename, and its folder synced after. Empty when all is well.
std::string check_every_writer() {
  test::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  // Shared with the thread that answers the calls, which outlives this function.
  struct Seen {
    std::mutex mutex;
    std::vector<std::string> calls;
  };
  const auto seen = std::make_shared<Seen>();
  std::mutex& mutex = seen->mutex;
  std::vector<std::string>& calls = seen->calls;
  const auto text = [](std::uint64_t address) {
    return std::string(reinterpret_cast<const char*>(address));
  };
  const bool hooked = test::hook_syscalls(
      {SYS_fsync, SYS_fdatasync, SYS_rename, SYS_renameat, SYS_renameat2},
      [seen, text](long nr, const auto& args) {
        std::string call;
        if (nr == SYS_fsync || nr == SYS_fdatasync) {
          std::error_code ec;
          call =
              "sync " + fs::read_symlink("/proc/self/fd/" + std::to_string(args[0]), ec).string();
        } else if (nr == SYS_rename) {
          call = "rename " + text(args[0]) + " > " + text(args[1]);
        } else {
          call = "rename " + text(args[1]) + " > " + text(args[3]);
        }
        std::lock_guard lock(seen->mutex);
        seen->calls.push_back(call);
        return 0;
      });
  if (!hooked) return "no seccomp here";

  release::ReleaseManifest manifest{
      "1", "app", "https://h/p", std::string(64, '0'), "", "2026-05-01T10:00:00Z"};
  test::write_file(root / "package", "package");
  const release_kit::ScryptLimits cheap{32'768, 16'777'216};
  struct Writer {
    std::string name;
    std::function<bool()> write;
    std::vector<fs::path> files;
  };
  const Writer writers[] = {
      {"replace_file", [&] { return bool(replace_file(root / "f", "bytes")); }, {root / "f"}},
      {"replace_with_copy",
       [&] { return bool(replace_with_copy(root / "c", root / "package")); },
       {root / "c"}},
      {"the saved television",
       [&] {
         return bool(saved_tv_file::save(root / "data/tv.json", {"10.0.0.2", {}, {}}));
       },
       {root / "data/tv.json"}},
      {"a feed's mark",
       [&] { return bool(release::remember_accepted(root / "webos-feed.json", manifest)); },
       {root / "webos-feed.json"}},
      {"the keys",
       [&] { return bool(release_kit::make_keys({root / "keys"}, std::nullopt, cheap)); },
       {root / "keys/feed.key", root / "keys/feed.pub", root / "keys/update.key",
        root / "keys/update.pub"}},
  };
  std::string failed;
  for (const Writer& w : writers) {
    {
      std::lock_guard lock(mutex);
      calls.clear();
    }
    if (!w.write()) {
      failed += w.name + ": not written\n";
      continue;
    }
    std::lock_guard lock(mutex);
    for (const fs::path& file : w.files) {
      // sync TEMP, then rename TEMP > FILE, then sync FOLDER, in this order.
      const std::string temp_prefix =
          (file.parent_path() / ("." + file.filename().string() + ".")).string();
      auto at = std::ranges::find_if(
          calls, [&](const std::string& c) { return c.starts_with("sync " + temp_prefix); });
      const std::string temp = at == calls.end() ? "" : at->substr(5);
      if (at != calls.end())
        at = std::find(at, calls.end(), "rename " + temp + " > " + file.string());
      if (at != calls.end()) at = std::find(at, calls.end(), "sync " + file.parent_path().string());
      if (at == calls.end()) failed += w.name + ": " + file.string() + "\n";
    }
    if (!failed.empty()) {
      for (const std::string& c : calls) failed += "  " + c + "\n";
      break;
    }
  }
  return failed;
}

// Ends the process of a death test: 0 when `failed` is empty, else 1 after printing it.
[[noreturn]] void end_with(const std::string& failed) {
  std::fprintf(stderr, "%s", failed.c_str());
  std::fflush(stderr);
  std::_Exit(failed.empty() ? 0 : 1);
}

// Each writer of a file that must outlive a power cut (the keys, a feed's replay mark, the saved
// television, a replaced file) has the new bytes on the device before the rename, and the rename
// there after it. The system calls are watched as they happen (support/syscall_hook), in a
// process of the test's own.
TEST(AtomicFile, EveryWriterSyncsTheFileBeforeTheRenameAndItsFolderAfter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(end_with(check_every_writer()), ::testing::ExitedWithCode(0), "");
}

TEST(ReplaceFile, KnowsTheNamesOfItsUnfinishedReplacements) {
  const std::string uuid = "0b0c3f0e-3f0a-4d6e-9c51-2a5b8e7f1d20";
  EXPECT_TRUE(is_unfinished_replacement(".webos-feed.json." + uuid + ".tmp"));
  EXPECT_TRUE(is_unfinished_replacement(".x." + uuid + ".tmp"));
  for (const std::string& name : std::vector<std::string>{
           "webos-feed.json." + uuid + ".tmp", ".webos-feed.json." + uuid, "." + uuid + ".tmp",
           ".webos-feed.json-" + uuid + ".tmp", ".tv.json.0B0C3F0E-3F0A-4D6E-9C51-2A5B8E7F1D20.tmp",
           ".tv.json.tmp", "tv.json"}) {
    EXPECT_FALSE(is_unfinished_replacement(name)) << name;
  }
}

}  // namespace
}  // namespace zelq::files
