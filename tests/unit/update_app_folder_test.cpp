// What makes a folder the program's own (the only kind an update replaces), judged from its mark
// or its bundle identifier; and the folder an interrupted update set aside.
#include <gtest/gtest.h>

#include "config/identity.hpp"
#include "infra/os/app_folder.hpp"
#include "support/temp_dir.hpp"

namespace zelq::app_folder {
namespace {

namespace fs = std::filesystem;

const std::string mark_name(config::app_folder_mark);
const std::string mark = "zelq-tv-install\nresources\n" + mark_name + "\n";

TEST(AppFolderMark, JudgesTheListAgainstTheFoldersEntries) {
  struct Case {
    std::string name;
    std::optional<std::string> mark;
    std::vector<std::string> entries;
    bool installed, package;  // the verdict for each role
  };
  const std::vector<std::string> own = {"zelq-tv-install", "resources", mark_name};
  const std::vector<Case> cases = {
      {"the packaged folder", mark, own, true, true},
      {"without a final line break", "zelq-tv-install\nresources\n" + mark_name, own, true, true},
      {"no mark", std::nullopt, own, false, false},
      {"a prefix with the program straight in it",
       std::nullopt,
       {"zelq-tv-install", "resources", "bin", "share", "lib"},
       false,
       false},
      {"a mark copied beside foreign entries",
       mark,
       {"zelq-tv-install", "resources", mark_name, "share", "notes.txt"},
       false,
       false},
      {"a listed entry that is missing", mark, {"zelq-tv-install", mark_name}, true, false},
      {"a mark that does not name itself", "zelq-tv-install\nresources\n", own, false, false},
      {"an empty mark", "", own, false, false},
      {"an empty line", "zelq-tv-install\n\nresources\n" + mark_name + "\n", own, false, false},
      {"a line break of another system", "zelq-tv-install\r\nresources\r\n" + mark_name + "\r\n",
       own, false, false},
      {"a path instead of a name", "zelq-tv-install\nresources\n../share\n" + mark_name, own, false,
       false},
      {"a parent", "zelq-tv-install\nresources\n..\n" + mark_name, own, false, false},
      {"a name with a NUL", std::string("zelq-tv-install\nres\0x\n", 22) + mark_name, own, false,
       false},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> text =
        c.mark ? std::optional<std::string_view>(*c.mark) : std::nullopt;
    const auto installed = judge_listed(text, c.entries, Role::Installed);
    const auto package = judge_listed(text, c.entries, Role::Package);
    EXPECT_EQ(installed.has_value(), c.installed) << c.name;
    EXPECT_EQ(package.has_value(), c.package) << c.name;
  }
}

// The refusal's text, or "taken": a folder judged the program's own is a plain failure here,
// never a read of an error that is not there.
std::string verdict(const std::expected<void, std::string>& judged) {
  return judged ? "taken" : judged.error();
}

TEST(AppFolderMark, SaysWhyAFolderIsNotTheProgramsOwn) {
  const std::vector<std::string> foreign = {"zelq-tv-install", "resources", mark_name, "share"};
  EXPECT_EQ(verdict(judge_listed(std::nullopt, foreign, Role::Installed)),
            "it has no " + mark_name);
  EXPECT_EQ(verdict(judge_listed(mark, foreign, Role::Installed)),
            mark_name + " does not name \"share\"");
  EXPECT_EQ(verdict(judge_listed(mark, std::vector<std::string>{mark_name}, Role::Package)),
            mark_name + " names \"resources\", which it does not hold");
  EXPECT_EQ(verdict(judge_listed("a/b", foreign, Role::Installed)),
            mark_name + " is not a list of its entries");
}

TEST(AppFolderMark, ReadsTheMarkFromTheDiskAndTrustsNoLinkOrOversizedFile) {
  test::TempDir dir;
  const fs::path app = dir / "zelq-tv-install";
  test::write_file(app / "zelq-tv-install", "program");
  fs::create_directories(app / "resources");
  EXPECT_FALSE(check_listed(app, Role::Installed));
  test::write_file(app / mark_name, mark);
  EXPECT_TRUE(check_listed(app, Role::Installed));
  EXPECT_TRUE(check_listed(app, Role::Package));

  test::write_file(app / "share/tv.json", "{}");
  EXPECT_FALSE(check_listed(app, Role::Installed));
  fs::remove_all(app / "share");

  // A link to a mark elsewhere is not the folder's own mark.
  fs::remove(app / mark_name);
  test::write_file(dir / "elsewhere", mark);
  fs::create_symlink(dir / "elsewhere", app / mark_name);
  EXPECT_FALSE(check_listed(app, Role::Installed));
  fs::remove(app / mark_name);

  test::write_file(app / mark_name, mark + std::string(64 * 1024, 'x'));
  EXPECT_FALSE(check_listed(app, Role::Installed));
  EXPECT_FALSE(check_listed(dir / "missing", Role::Installed));
}

TEST(AppFolderMark, ABundleIsTheProgramsWhenItsIdentifierIs) {
  const std::string id(config::bundle_id);
  const auto plist = [](std::string_view value) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>CFBundleExecutable</key>\n  <string>zelq-tv-install</string>\n"
           "  <key>CFBundleIdentifier</key>\n  <string>"
           + std::string(value) + "</string>\n</dict>\n</plist>\n";
  };
  EXPECT_TRUE(plist_names_bundle(plist(id), id));
  EXPECT_FALSE(plist_names_bundle(plist(id + ".other"), id));
  EXPECT_FALSE(plist_names_bundle(plist("com.example"), id));
  EXPECT_FALSE(plist_names_bundle("<key>CFBundleIdentifier</key>", id));
  EXPECT_FALSE(plist_names_bundle("<key>CFBundleIdentifier</key><integer>1</integer>", id));
  EXPECT_FALSE(plist_names_bundle("", id));

  test::TempDir dir;
  const fs::path bundle = dir / "ZELQ TV INSTALL.app";
  EXPECT_FALSE(check_bundle(bundle, Role::Installed));
  test::write_file(bundle / "Contents/Info.plist", plist(id));
  EXPECT_TRUE(check_bundle(bundle, Role::Installed));
  test::write_file(bundle / "Contents/Info.plist", plist("com.example.other"));
  EXPECT_FALSE(check_bundle(bundle, Role::Package));
}

TEST(AsideFolder, ItsNameLeadsBackToTheOriginal) {
  const std::string aside = aside_name("zelq-tv-install").value();
  EXPECT_EQ(original_name(aside), "zelq-tv-install");
  EXPECT_EQ(original_name("a.b.old-" + aside.substr(aside.size() - 36)), "a.b");
  const std::string uuid = aside.substr(aside.size() - 36);
  const std::vector<std::string> others = {"zelq-tv-install",
                                           "zelq-tv-install.old-",
                                           "zelq-tv-install.old-not-a-uuid",
                                           "zelq-tv-install.update-" + uuid,
                                           ".old-" + uuid,
                                           aside + "x"};
  for (const std::string& other : others) EXPECT_EQ(original_name(other), std::nullopt) << other;
}

TEST(AsideFolder, IsPutBackOnlyWhenTheProgramsFolderIsMissing) {
  test::TempDir dir;
  const fs::path app = dir / "zelq-tv-install";
  const fs::path aside = dir / aside_name("zelq-tv-install").value();
  test::write_file(aside / "zelq-tv-install", "old");
  test::write_file(dir / aside_name("zelq-tv-install-other").value() / "x", "other program");

  // Something in place: nothing moves.
  test::write_file(app, "a file in the way");
  restore_if_missing(app);
  EXPECT_TRUE(fs::exists(aside));
  fs::remove(app);

  restore_if_missing(app);
  EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old");
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
      << "another program's folder set aside is not taken";
  restore_if_missing({});  // nothing to restore to
}

}  // namespace
}  // namespace zelq::app_folder
