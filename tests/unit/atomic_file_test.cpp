// Files replaced whole: the new bytes or the old, never a part, and nothing left beside them.
#include "infra/os/atomic_file.hpp"

#include <algorithm>

#include <gtest/gtest.h>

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
