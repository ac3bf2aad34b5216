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
  fs::path outside = tmp / "outside";  // what links point to; must never be touched

  void SetUp() override {
    test::write_file(outside / "precious", "precious");
    ASSERT_FALSE(create_private_dir(*paths::sessions_dir()));
    fs::create_directory(tmp / "tmp");
    ASSERT_FALSE(take_private_dir(paths::private_temp_dir()));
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
  const fs::path sessions = *paths::sessions_dir(), work = paths::private_temp_dir();
  const std::string uuid = new_uuid_v4();
  const fs::path out = outside;
  auto file = [](const fs::path& p) { test::write_file(p, "x"); };
  auto folder = [&](const fs::path& p) {
    test::write_file(p / "inner" / "key", "secret");
    fs::create_symlink(out / "precious", p / "inner" / "link");  // removed, never followed
    fs::create_directory_symlink(out, p / "folder-link");
  };
  std::optional<OwnedPath> held;
  const std::vector<Row> rows = {
      {"a session folder", sessions / new_uuid_v4(), folder, true},
      {"a session folder a live run holds", sessions / new_uuid_v4(),
       [&](const fs::path& p) {
         held.emplace(*OwnedPath::create(p, OwnedPath::Kind::Folder));
         test::write_file(p / "key", "secret");
       },
       false},
      {"a temporary package", work / ("zelq-" + new_uuid_v4() + ".ipk"), file, true},
      {"a Samsung work folder", work / ("zelq-sam-" + new_uuid_v4()), folder, true},
      {"a link with a swept name", work / ("zelq-sam-" + new_uuid_v4()),
       [&](const fs::path& p) { fs::create_directory_symlink(out, p); }, false},
      {"a pipe with a swept name", work / ("zelq-" + new_uuid_v4() + ".ipk"),
       [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false},
      {"the prefix without a UUID", work / "zelq-sam-0123", folder, false},
      {"a UUID in capitals", work / ("zelq-sam-" + upper(new_uuid_v4())), folder, false},
      {"a UUID with another prefix", work / ("other-" + uuid), folder, false},
      {"a package name with more after it", work / ("zelq-" + uuid + ".ipk.part"), file, false},
      {"a package name without its ending", work / ("zelq-" + uuid), file, false},
      {"a session name with more after it", sessions / (uuid + ".old"), folder, false},
      {"a work folder in the shared temporary folder", tmp / "tmp" / ("zelq-sam-" + uuid), folder,
       false},
      {"another user's work folder", work / ("zelq-sam-" + new_uuid_v4()),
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
  const fs::path work = paths::private_temp_dir();
  fs::remove(work);
  const fs::path elsewhere = tmp / "elsewhere", leftover = "zelq-sam-" + new_uuid_v4();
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

}  // namespace
}  // namespace zelq
