// What makes a folder the program's own (the only kind an update replaces), judged from its mark
// or its bundle identifier; and the folder an interrupted update set aside.
#include <gtest/gtest.h>

#include "config/identity.hpp"
#include "infra/os/app_folder.hpp"
#include "support/temp_dir.hpp"

namespace zelq::app_folder {
namespace {

namespace fs = std::filesystem;

// The mark's file name as a std::string, so the tests can build mark texts and entry lists from it
// with `+`.
const std::string mark_name(config::app_folder_mark);
// A well-formed mark has one entry name per line, each line ended by "\n", and it lists itself.
// Here it lists the program, resources and the mark file.
const std::string mark = "zelq-tv-install\nresources\n" + mark_name + "\n";

// Why a folder was refused; nullopt when it was taken.
std::optional<FolderFault> fault_of(const Verdict& judged) {
  // Maps a Verdict to an optional kind, so the table below can expect nullopt for a folder that
  // was taken and a FolderFault for one that was refused.
  return judged ? std::nullopt : std::optional(judged.error().kind);
}

// Each case is judged in both roles. The two roles differ only when a listed entry is absent: an
// installed folder with a listed entry missing is still taken, but a package must hold every name
// its mark lists. An entry the mark does not list is refused in both roles.
TEST(AppFolderMark, JudgesTheListAgainstTheFoldersEntries) {
  struct Case {
    std::string name;
    std::optional<std::string> mark;
    std::vector<std::string> entries;
    // The verdict for each role: nullopt when the folder is the program's own, else why not.
    std::optional<FolderFault> installed, package;
  };
  // Names nullopt in the table, so a case reads as "taken" rather than as an empty optional.
  constexpr std::nullopt_t own_folder = std::nullopt;
  using enum FolderFault;
  // Exactly the names the mark lists, so only the mark text varies in the first cases.
  const std::vector<std::string> own = {"zelq-tv-install", "resources", mark_name};
  // Every malformed text is NotAList rather than NoMark. That covers a list that leaves out
  // itself, an empty text, an empty line, "\r\n" endings, a slash, "..", and an embedded NUL. The
  // NUL case passes its length of 22: "zelq-tv-install\n" is 16 bytes, plus "res", NUL, "x" and
  // "\n". A plain C-string constructor would stop at the NUL.
  const std::vector<Case> cases = {
      {"the packaged folder", mark, own, own_folder, own_folder},
      {"without a final line break", "zelq-tv-install\nresources\n" + mark_name, own, own_folder,
       own_folder},
      {"no mark", std::nullopt, own, NoMark, NoMark},
      {"a prefix with the program straight in it",
       std::nullopt,
       {"zelq-tv-install", "resources", "bin", "share", "lib"},
       NoMark,
       NoMark},
      {"a mark copied beside foreign entries",
       mark,
       {"zelq-tv-install", "resources", mark_name, "share", "notes.txt"},
       UnlistedEntry,
       UnlistedEntry},
      {"a listed entry that is missing",
       mark,
       {"zelq-tv-install", mark_name},
       own_folder,
       MissingEntry},
      {"a mark that does not name itself", "zelq-tv-install\nresources\n", own, NotAList, NotAList},
      {"an empty mark", "", own, NotAList, NotAList},
      {"an empty line", "zelq-tv-install\n\nresources\n" + mark_name + "\n", own, NotAList,
       NotAList},
      {"a line break of another system", "zelq-tv-install\r\nresources\r\n" + mark_name + "\r\n",
       own, NotAList, NotAList},
      {"a path instead of a name", "zelq-tv-install\nresources\n../share\n" + mark_name, own,
       NotAList, NotAList},
      {"a parent", "zelq-tv-install\nresources\n..\n" + mark_name, own, NotAList, NotAList},
      {"a name with a NUL", std::string("zelq-tv-install\nres\0x\n", 22) + mark_name, own, NotAList,
       NotAList},
  };
  for (const Case& c : cases) {
    // The string_view points into c.mark, which lives as long as `cases`, so it stays valid
    // through both calls.
    const std::optional<std::string_view> text =
        c.mark ? std::optional<std::string_view>(*c.mark) : std::nullopt;
    const auto installed = judge_listed(text, c.entries, Role::Installed);
    const auto package = judge_listed(text, c.entries, Role::Package);
    EXPECT_EQ(fault_of(installed), c.installed) << c.name;
    EXPECT_EQ(fault_of(package), c.package) << c.name;
  }
}

// The refusal's sentence, or "taken": a folder judged the program's own is a plain failure here,
// never a read of an error that is not there.
std::string verdict(const Verdict& judged) {
  // Reads error() only on a refusal, since a taken verdict has no error to read.
  return judged ? "taken" : judged.error().message();
}

// The cause and its detail, and the sentence updates and the release kit report.
TEST(AppFolderMark, SaysWhyAFolderIsNotTheProgramsOwn) {
  // The listed entries plus "share", which the mark does not name.
  const std::vector<std::string> foreign = {"zelq-tv-install", "resources", mark_name, "share"};
  // One call a case: GCC 12 at -O2 warns wrongly about an array of these records.
  const auto judged_as = [](const Verdict& judged, const FolderFailure& failure,
                            const std::string& sentence) {
    SCOPED_TRACE(sentence);
    // Compares the whole failure, kind and detail, so the detail each fault carries is pinned down
    // as well as its sentence.
    EXPECT_EQ(judged, std::unexpected(failure));
    EXPECT_EQ(verdict(judged), sentence);
  };
  judged_as(judge_listed(std::nullopt, foreign, Role::Installed), {FolderFault::NoMark, ""},
            "it has no " + mark_name);
  // The detail is the first entry the mark does not name, and it is quoted in the sentence.
  judged_as(judge_listed(mark, foreign, Role::Installed), {FolderFault::UnlistedEntry, "share"},
            mark_name + " does not name \"share\"");
  // The folder lacks both the program and "resources", but the detail reported is "resources".
  judged_as(judge_listed(mark, std::vector<std::string>{mark_name}, Role::Package),
            {FolderFault::MissingEntry, "resources"},
            mark_name + " names \"resources\", which it does not hold");
  // "a/b" holds a slash and does not name the mark itself, so it is not read as a list at all.
  judged_as(judge_listed("a/b", foreign, Role::Installed), {FolderFault::NotAList, ""},
            mark_name + " is not a list of its entries");
  judged_as(judge_bundle(std::nullopt), {FolderFault::NoInfoPlist, ""},
            "it has no Contents/Info.plist");
  // A plist with the key but another identifier gives WrongBundle, with an empty detail.
  judged_as(judge_bundle("<key>CFBundleIdentifier</key><string>com.example</string>"),
            {FolderFault::WrongBundle, ""},
            "its bundle identifier is not " + std::string(config::bundle_id));
}

TEST(AppFolderMark, ReadsTheMarkFromTheDiskAndTrustsNoLinkOrOversizedFile) {
  test::TempDir dir;
  const fs::path app = dir / "zelq-tv-install";
  test::write_file(app / "zelq-tv-install", "program");
  fs::create_directories(app / "resources");
  // The program and resources/ are present, but without the mark file the folder is not taken.
  EXPECT_EQ(fault_of(check_listed(app, Role::Installed)), FolderFault::NoMark);
  test::write_file(app / mark_name, mark);
  EXPECT_TRUE(check_listed(app, Role::Installed));
  EXPECT_TRUE(check_listed(app, Role::Package));

  // write_file makes share/ on the way, and the refusal names the top-level entry "share", not the
  // file inside it.
  test::write_file(app / "share/tv.json", "{}");
  EXPECT_EQ(check_listed(app, Role::Installed),
            std::unexpected(FolderFailure{FolderFault::UnlistedEntry, "share"}));
  // Removed so that the later checks see only listed entries again.
  fs::remove_all(app / "share");

  // A link to a mark elsewhere is not the folder's own mark.
  fs::remove(app / mark_name);
  test::write_file(dir / "elsewhere", mark);
  // The link's target holds a valid mark, yet the result is NoMark: a mark reached through a link
  // is not read.
  fs::create_symlink(dir / "elsewhere", app / mark_name);
  EXPECT_EQ(fault_of(check_listed(app, Role::Installed)), FolderFault::NoMark);
  fs::remove(app / mark_name);

  // A valid mark followed by 64 KiB of padding is treated as no mark rather than as a malformed
  // list.
  test::write_file(app / mark_name, mark + std::string(64 * 1024, 'x'));
  EXPECT_EQ(fault_of(check_listed(app, Role::Installed)), FolderFault::NoMark);
  // A folder that cannot be read at all gives Unreadable, which is kept apart from a readable
  // folder with no mark.
  EXPECT_EQ(fault_of(check_listed(dir / "missing", Role::Installed)), FolderFault::Unreadable);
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
  // Matching is exact: the id with a suffix appended is refused, so a prefix match is not enough.
  EXPECT_FALSE(plist_names_bundle(plist(id + ".other"), id));
  EXPECT_FALSE(plist_names_bundle(plist("com.example"), id));
  // The key with no <string> after it, a value of another type, and an empty plist are each
  // refused.
  EXPECT_FALSE(plist_names_bundle("<key>CFBundleIdentifier</key>", id));
  EXPECT_FALSE(plist_names_bundle("<key>CFBundleIdentifier</key><integer>1</integer>", id));
  EXPECT_FALSE(plist_names_bundle("", id));

  test::TempDir dir;
  const fs::path bundle = dir / "ZELQ TV INSTALL.app";
  // Without Contents/Info.plist the bundle is refused as NoInfoPlist before any identifier is
  // looked at.
  EXPECT_EQ(fault_of(check_bundle(bundle, Role::Installed)), FolderFault::NoInfoPlist);
  test::write_file(bundle / "Contents/Info.plist", plist(id));
  EXPECT_TRUE(check_bundle(bundle, Role::Installed));
  test::write_file(bundle / "Contents/Info.plist", plist("com.example.other"));
  // A wrong identifier is refused in the Package role as well.
  EXPECT_EQ(fault_of(check_bundle(bundle, Role::Package)), FolderFault::WrongBundle);
}

TEST(AsideFolder, ItsNameLeadsBackToTheOriginal) {
  // value() throws if aside_name gives nothing, which fails the test. The last 36 characters of
  // the name are its UUID.
  const std::string aside = aside_name("zelq-tv-install").value();
  EXPECT_EQ(original_name(aside), "zelq-tv-install");
  // Only the final ".old-<uuid>" is stripped, so dots inside the original name, as in "a.b",
  // survive.
  EXPECT_EQ(original_name("a.b.old-" + aside.substr(aside.size() - 36)), "a.b");
  const std::string uuid = aside.substr(aside.size() - 36);
  // Refused: no suffix, an empty or non-UUID suffix, the ".update-" form, an empty original name,
  // and a trailing extra character.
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
  // A set-aside folder whose original name is "zelq-tv-install-other" must stay where it is.
  test::write_file(dir / aside_name("zelq-tv-install-other").value() / "x", "other program");

  // Something in place: nothing moves.
  test::write_file(app, "a file in the way");
  // A plain file holds the program's name, so nothing is restored even though it is not a folder.
  restore_if_missing(app);
  EXPECT_TRUE(fs::exists(aside));
  fs::remove(app);

  // With the name free, the aside folder is renamed back and its old contents appear under the
  // program's name.
  restore_if_missing(app);
  EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old");
  EXPECT_FALSE(fs::exists(aside));
  // Two entries remain: the restored folder and the other program's aside folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
      << "another program's folder set aside is not taken";
  // An empty path must return normally.
  restore_if_missing({});  // nothing to restore to
}

}  // namespace
}  // namespace zelq::app_folder
