// The start-up sweep on Linux and macOS: what a killed run left goes; everything else stays, and
// nothing is followed out of the swept folders.
#include "infra/os/leftovers.hpp"

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "infra/os/owned_path.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"
#include "infra/os/uuid.hpp"
#include "support/env_guard.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class SweepTest : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::EnvGuard home{"HOME", (tmp / "home").string()};
  test::EnvGuard tmpdir{"TMPDIR", (tmp / "tmp").string()};
  test::EnvGuard runtime{"XDG_RUNTIME_DIR", std::nullopt};
  fs::path outside = tmp / "outside";  // what links point to; must never be touched

  void SetUp() override {
    test::write_file(outside / "precious", "precious");
    ASSERT_FALSE(create_private_dir(*paths::sessions_dir()));
    fs::create_directory(tmp / "tmp");
    ASSERT_FALSE(take_private_dir(paths::private_temp_places().shared));
  }
};

struct Row {
  std::string what;
  fs::path path;
  std::function<void(const fs::path&)> make;
  bool swept;
  bool needs_root = false;
};

TEST_F(SweepTest, RemovesWhatKilledRunsLeftAndNothingElse) {
  const fs::path sessions = *paths::sessions_dir(), work = paths::private_temp_places().shared;
  const std::string uuid = uuid_v4().value();
  const fs::path out = outside;
  auto file = [](const fs::path& p) { test::write_file(p, "x"); };
  auto folder = [&](const fs::path& p) {
    test::write_file(p / "inner" / "key", "secret");
    fs::create_symlink(out / "precious", p / "inner" / "link");  // removed, never followed
    fs::create_directory_symlink(out, p / "folder-link");
  };
  std::optional<OwnedPath> held;
  const std::vector<Row> rows = {
      {"a session folder", sessions / uuid_v4().value(), folder, true},
      {"a session folder a live run holds", sessions / uuid_v4().value(),
       [&](const fs::path& p) {
         held.emplace(*OwnedPath::create(p, OwnedPath::Kind::Folder));
         test::write_file(p / "key", "secret");
       },
       false},
      {"a temporary package", work / ("zelq-" + uuid_v4().value() + ".ipk"), file, true},
      {"a Samsung work folder", work / ("zelq-sam-" + uuid_v4().value()), folder, true},
      {"a link with a swept name", work / ("zelq-sam-" + uuid_v4().value()),
       [&](const fs::path& p) { fs::create_directory_symlink(out, p); }, false},
      {"a pipe with a swept name", work / ("zelq-" + uuid_v4().value() + ".ipk"),
       [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"the prefix without a UUID", work / "zelq-sam-0123", folder, false},
      {"a UUID in capitals", work / ("zelq-sam-" + upper(uuid_v4().value())), folder, false},
      {"a UUID with another prefix", work / ("other-" + uuid), folder, false},
      {"a package name with more after it", work / ("zelq-" + uuid + ".ipk.part"), file, false},
      {"a package name without its ending", work / ("zelq-" + uuid), file, false},
      {"a session name with more after it", sessions / (uuid + ".old"), folder, false},
      {"a work folder in the shared temporary folder", tmp / "tmp" / ("zelq-sam-" + uuid), folder,
       false},
      {"another user's work folder", work / ("zelq-sam-" + uuid_v4().value()),
       [&](const fs::path& p) {
         folder(p);
         for (const auto& entry : fs::recursive_directory_iterator(p))
           ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
         ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);
       },
       false, true},
  };
  std::vector<const Row*> made;
  for (const Row& row : rows) {
    if (row.needs_root && ::geteuid() != 0) {
      std::printf("row skipped without root (another user's entry needs it): %s\n",
                  row.what.c_str());
      continue;
    }
    row.make(row.path);
    made.push_back(&row);
  }

  sweep_leftovers({});

  for (const Row* row : made) {
    std::error_code ec;
    EXPECT_EQ(!fs::exists(fs::symlink_status(row->path, ec)), row->swept) << row->what;
  }
  EXPECT_EQ(test::read_file(outside / "precious"), "precious");
  EXPECT_TRUE(fs::exists(rows[1].path / "key")) << "held: left whole";
}

// This user's temporary folder is looked into only when it is this user's, owner-only folder: a
// link planted at its name leads the sweep nowhere.
TEST_F(SweepTest, APlantedTemporaryFolderIsNotSwept) {
  const fs::path work = paths::private_temp_places().shared;
  fs::remove(work);
  const fs::path elsewhere = tmp / "elsewhere", leftover = "zelq-sam-" + uuid_v4().value();
  test::write_file(elsewhere / leftover / "file", "x");
  fs::create_directory_symlink(elsewhere, work);
  sweep_leftovers({});
  EXPECT_TRUE(fs::exists(elsewhere / leftover / "file"));

  fs::remove(work);
  fs::create_directory(work);
  fs::permissions(work, fs::perms(0777));
  test::write_file(work / leftover / "file", "x");
  sweep_leftovers({});
  EXPECT_TRUE(fs::exists(work / leftover / "file")) << "open to others: anyone's entries";
}

// A run may have put its files in any place this user's temporary folder can be: the runtime
// folder, or the cache folder when another user held the shared name. The next start looks in
// each, whichever it would choose itself now.
TEST_F(SweepTest, LooksWhereverAKilledRunMayHaveWorked) {
  const fs::path run = tmp / "run", cache = tmp / "home" / ".cache" / "zelq-tv-install";
  fs::create_directory(run);
  fs::permissions(run, fs::perms::owner_all);
  ASSERT_FALSE(create_private_dir(cache, IfExists::Fail));
  const fs::path in_cache = cache / ("zelq-" + uuid_v4().value() + ".ipk"),
                 in_run = run / "zelq-tv-install" / ("zelq-sam-" + uuid_v4().value()),
                 in_cache_but_not_ours = cache / "notes.txt";
  for (const fs::path& p : {in_cache, in_run / "package.wgt", in_cache_but_not_ours})
    test::write_file(p, "x");
  fs::permissions(run / "zelq-tv-install", fs::perms::owner_all);

  // Today the runtime folder is set: the cache folder is still looked into.
  {
    const test::EnvGuard runtime_set("XDG_RUNTIME_DIR", run.string());
    ASSERT_EQ(paths::private_temp_places().runtime, run / "zelq-tv-install");
    sweep_leftovers({});
  }
  EXPECT_FALSE(fs::exists(in_cache));
  EXPECT_FALSE(fs::exists(in_run));
  EXPECT_TRUE(fs::exists(in_cache_but_not_ours));

  // Without it, and another user's folder at the shared name, or none there: the cache folder.
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "the shared name taken" : "the shared name free");
    const fs::path work = paths::private_temp_places().shared;
    fs::remove(work);
    if (taken) {
      if (::geteuid() != 0) continue;
      fs::create_directory(work);
      ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
    }
    test::write_file(in_cache, "x");
    sweep_leftovers({});
    EXPECT_FALSE(fs::exists(in_cache));
    fs::remove(work);
  }
}

// Where the folder is made: in the runtime folder when it is this user's own; else in the shared
// temporary folder; in the cache folder only when another user holds the shared name, never when
// the name is this user's own but wrong (that one is the user's to mend).
TEST_F(SweepTest, ThePrivateTemporaryFolderIsTakenWhereNobodyElseCanHoldIt) {
  const fs::path shared = paths::private_temp_places().shared,
                 cache = tmp / "home" / ".cache" / "zelq-tv-install", run = tmp / "run";
  fs::remove(shared);
  EXPECT_EQ(take_private_temp_dir(), shared);

  fs::create_directory(run);
  fs::permissions(run, fs::perms(0755));
  {
    const test::EnvGuard runtime_set("XDG_RUNTIME_DIR", run.string());
    EXPECT_EQ(take_private_temp_dir(), shared) << "a runtime folder others may enter is no such";
    fs::permissions(run, fs::perms::owner_all);
    EXPECT_EQ(take_private_temp_dir(), run / "zelq-tv-install");
    EXPECT_TRUE(is_private_dir(run / "zelq-tv-install"));
  }
  {
    const test::EnvGuard relative("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(take_private_temp_dir(), shared) << "a relative runtime folder is none";
  }

  fs::permissions(shared, fs::perms(0777));
  EXPECT_FALSE(take_private_temp_dir()) << "this user's own, but open to others";
  EXPECT_FALSE(fs::exists(cache));
  fs::remove(shared);

  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
  for (const bool folder : {true, false}) {
    if (folder)
      fs::create_directory(shared);
    else
      fs::create_symlink(tmp / "home", shared);
    ASSERT_EQ(::lchown(shared.c_str(), 65534, 65534), 0);
    EXPECT_EQ(take_private_temp_dir(), cache) << (folder ? "a folder" : "a link");
    EXPECT_TRUE(is_private_dir(cache));
    if (folder)
      EXPECT_TRUE(fs::is_empty(shared)) << "theirs, untouched";
    else
      EXPECT_EQ(fs::read_symlink(shared), tmp / "home") << "theirs, untouched";
    fs::remove(shared);
  }
  const test::EnvGuard no_home("HOME", std::nullopt);
  fs::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(take_private_temp_dir()) << "without a home there is no other place";
}

}  // namespace
}  // namespace zelq
