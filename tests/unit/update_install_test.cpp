// Installing an update archive: unpacked beside the installed folder, checked, swapped in, and
// refused (with nothing changed) when it would reach outside or could not run.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/fs.h>
#include <sys/syscall.h>
#endif

#include <gtest/gtest.h>

#include "app/updater/archive_install.hpp"
#include "config/identity.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/files.hpp"
#include "support/archive_maker.hpp"
#if defined(__linux__)
#include "support/syscall_hook.hpp"
#endif
#include "support/temp_dir.hpp"

namespace zelq::app::updater {
namespace {

namespace fs = std::filesystem;

// The mark of a folder that holds the program and resources/.
const std::string mark_name(config::app_folder_mark);
const std::string mark = "zelq-tv-install\nresources\n" + mark_name + "\n";

class UpdateInstall : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::TempDir downloads;
  fs::path app = dir / "app";
  void SetUp() override {
    test::write_file(app / "zelq-tv-install", "old program");
    test::write_file(app / "resources/old.txt", "old");
    test::write_file(app / mark_name, mark);
  }
  fs::path file = downloads / "package.tar.gz";
  // Installs `archive` as the updater does: from the downloaded file, read through the handle its
  // check read (which found these bytes), over a folder that must be the program's own.
  std::expected<void, UpdateFailure> install(const std::string& archive) const {
    test::write_file(file, archive);
    VerifiedPackage package(files::open(file, "rb"), crypto::blake2b512(archive));
    return install_archive(package, app, "zelq-tv-install", app_folder::check_listed);
  }
  std::vector<std::string> parent_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  // What an install did, for a death test's verdict: its error ("" when it installed), the program
  // in the installed folder afterwards, and whether that folder is alone where it is.
  struct Outcome {
    std::optional<UpdateFault> fault;  // nullopt when it installed
    std::string error;
    std::string program;
    bool alone;
  };
  Outcome outcome_of(const std::expected<void, UpdateFailure>& installed) const {
    return {.fault = installed ? std::nullopt : std::optional(installed.error().kind),
            .error = installed ? "" : installed.error().message(),
            .program =
                fs::exists(app / "zelq-tv-install") ? test::read_file(app / "zelq-tv-install") : "",
            .alone = parent_entries() == std::vector<std::string>{"app"}};
  }
  // Ends a death test's process: 0 when `ok`, else 1 after saying what the install did.
  [[noreturn]] static void end_death_test(bool ok, const Outcome& o) {
    if (!ok)
      std::fprintf(stderr, "failed: error \"%s\", program \"%s\", %s where it is\n",
                   o.error.c_str(), o.program.c_str(), o.alone ? "alone" : "not alone");
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
  }
};

TEST_F(UpdateInstall, SwapsTheNewFolderInAndLeavesNothingBehind) {
  for (const std::string prefix : {"", "zelq-tv-install-0.3.1/"}) {
    const auto archive = test::tar_gz({{prefix + "zelq-tv-install", "new program " + prefix, ""},
                                       {prefix + "resources/", "", ""},
                                       {prefix + "resources/new.txt", "new", ""},
                                       {prefix + "resources/link", "", "new.txt"},
                                       {prefix + mark_name, mark, ""}});
    auto installed = install(archive);
    ASSERT_TRUE(installed) << prefix << installed.error().message();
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
                                     {"resources/sticky", "x", "", 01755},
                                     {mark_name, mark, ""}});
  ASSERT_TRUE(install(archive));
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
    std::vector<test::ArchiveEntry> marked = entries;
    marked.push_back({mark_name, mark, ""});
    const auto installed = install(test::tar_gz(marked));
    ASSERT_FALSE(installed) << entries.back().name;
    EXPECT_EQ(installed.error().kind, UpdateFault::BadPackage)
        << entries.back().name << ": " << installed.error().message();
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old program");
    EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
  }
  EXPECT_FALSE(fs::exists("/tmp/zelq-absolute-escape.txt"));
  const auto not_an_archive = install("not an archive");
  ASSERT_FALSE(not_an_archive);
  EXPECT_EQ(not_an_archive.error().kind, UpdateFault::Unpack) << not_an_archive.error().message();
  EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
}

// Only a folder that is provably the program's own is replaced, and only by one that will be in
// turn: anything else is refused before a byte is unpacked, and nothing changes.
TEST_F(UpdateInstall, ReplacesOnlyTheProgramsOwnFolderWithOneThatIsToo) {
  const std::vector<test::ArchiveEntry> good = {{"zelq-tv-install", "new program", ""},
                                                {"resources/new.txt", "new", ""},
                                                {mark_name, mark, ""}};
  struct Case {
    std::string name;
    std::function<void()> arrange;  // on the installed folder
    std::vector<test::ArchiveEntry> package;
    UpdateFault fault;
    std::string error;  // the sentence the page is shown
  };
  const std::vector<Case> cases = {
      {"an installed folder without a mark", [&] { fs::remove(app / mark_name); }, good,
       UpdateFault::NotOwnFolder,
       app.string() + " is not the program's own folder: it has no " + mark_name},
      {"an installed folder with an entry its mark does not name",
       [&] { test::write_file(app / "share/tv.json", "{}"); }, good, UpdateFault::NotOwnFolder,
       app.string() + " is not the program's own folder: " + mark_name
           + " does not name \"share\""},
      {"a package without a mark",
       [] {},
       {{"zelq-tv-install", "new program", ""}, {"resources/new.txt", "new", ""}},
       UpdateFault::BadPackage,
       "update package: it has no " + mark_name},
      {"a package with an entry its mark does not name",
       [] {},
       {good[0], good[1], good[2], {"notes.txt", "x", ""}},
       UpdateFault::BadPackage,
       "update package: " + mark_name + " does not name \"notes.txt\""},
      {"a package whose mark names what it lacks",
       [] {},
       {good[0], {mark_name, mark, ""}},
       UpdateFault::BadPackage,
       "update package: " + mark_name + " names \"resources\", which it does not hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(app);
    SetUp();
    c.arrange();
    const auto before = parent_entries();
    const auto installed = install(test::tar_gz(c.package));
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, c.fault);
    EXPECT_EQ(installed.error().message(), c.error);
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old program");
    EXPECT_EQ(parent_entries(), before);
  }
}

// The unpacker follows a hard link's target when it makes the link, and a hard link that carries
// data writes it into the file it names: a target outside the folder reaches the user's files.
TEST_F(UpdateInstall, RefusesHardLinksThatLeaveTheFolderAndSpecialFiles) {
  // Files of the user's: beside the installed folder, and somewhere else altogether.
  const test::TempDir elsewhere;
  const fs::path victims[] = {dir / "victim", elsewhere / "victim"};
  // Every row starts from the same folders and files, so that what a row does shows in its own.
  const auto arrange = [&] {
    fs::remove_all(app);
    SetUp();
    for (const fs::path& victim : victims) {
      fs::remove(victim);
      test::write_file(victim, "the user's");
      fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    }
  };
  const std::string absolute = (elsewhere / "victim").string();
  const test::ArchiveEntry program = {"zelq-tv-install", "x", ""};
  const std::vector<std::vector<test::ArchiveEntry>> bad = {
      {program, {.name = "h", .hardlink = "../victim"}},
      {program, {.name = "h", .content = "overwritten", .hardlink = "../victim"}},
      {program, {.name = "resources/h", .hardlink = "resources/../../victim"}},
      {program, {.name = "h", .hardlink = absolute}},
      {program, {.name = "h", .content = "overwritten", .hardlink = absolute}},
      // Inside on paper; through the link "d/up" (the unpacked folder itself), ".." is its parent.
      {program, {"d/", "", ""}, {"d/up", "", ".."}, {.name = "h", .hardlink = "d/up/../victim"}},
      {program,
       {"d/", "", ""},
       {"d/up", "", ".."},
       {.name = "h", .content = "overwritten", .hardlink = "d/up/../victim"}},
      {program,
       {"d/", "", ""},
       {"d/up", "", ".."},
       {"e", "", "d/up/.."},
       {.name = "h", .content = "overwritten", .hardlink = "e/victim"}},
      // A hard link to a symbolic link is that link somewhere else, where "../x" leads out.
      {program, {"a/b/l", "", "../x"}, {.name = "l2", .hardlink = "a/b/l"}},
      {program, {.name = "resources/pipe", .fifo = true}},
      {program, {.name = "pipe", .fifo = true}},
  };
  for (const auto& entries : bad) {
    SCOPED_TRACE(entries.back().name + " -> " + entries.back().hardlink);
    arrange();
    const std::string archive = test::tar_gz(test::marked(entries));
    if (!entries.back().hardlink.empty() && !entries.back().content.empty()) {
      ASSERT_NE(test::gunzip(archive).find(entries.back().content), std::string::npos)
          << "the link carries its data";
    }
    const auto installed = install(archive);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, UpdateFault::BadPackage) << installed.error().message();
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old program");
    EXPECT_EQ(parent_entries(), (std::vector<std::string>{"app", "victim"}))
        << "nothing unpacked is left";
    for (const fs::path& victim : victims) {
      EXPECT_EQ(test::read_file(victim), "the user's") << victim;
      struct stat st {};
      ASSERT_EQ(::stat(victim.c_str(), &st), 0) << victim;
      EXPECT_EQ(st.st_nlink, 1u) << victim << ": no link to it is left anywhere";
      EXPECT_EQ(st.st_mode & 07777, 0600u) << victim << ": its mode is its own";
    }
  }
}

TEST_F(UpdateInstall, AHardLinkInsideTheFolderIsKept) {
  const auto archive = test::tar_gz({{"zelq-tv-install", "new program", ""},
                                     {"resources/a.txt", "shared", ""},
                                     {.name = "resources/b.txt", .hardlink = "resources/a.txt"},
                                     {mark_name, mark, ""}});
  auto installed = install(archive);
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_EQ(test::read_file(app / "resources/b.txt"), "shared");
  struct stat st {};
  ASSERT_EQ(::stat((app / "resources/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u) << "one file under two names";
}

#if defined(__linux__)
// A file system that cannot exchange two folders in one step: the installed folder is moved aside
// and the new one renamed in its place; when that second rename fails, the first is undone and the
// old program is where it was.
TEST_F(UpdateInstall, WithoutAnExchangeTwoRenamesInstallOrChangeNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto archive = test::tar_gz({{"zelq-tv-install", "new program", ""},
                                     {"resources/new.txt", "new", ""},
                                     {mark_name, mark, ""}});
  struct Case {
    const char* name;
    bool second_rename_fails;
    std::optional<UpdateFault> fault;  // nullopt when installed
    std::string program;               // in the installed folder afterwards
  };
  const Case cases[] = {
      {"both renames done", false, std::nullopt, "new program"},
      {"the rename of the new folder refused", true, UpdateFault::System, "old program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          std::atomic<int> exchanges = 0;
          std::atomic<bool> refused = false;
          const bool hooked = test::hook_syscalls(
              {SYS_rename, SYS_renameat, SYS_renameat2}, [&](long nr, const auto& args) {
                if (nr == SYS_renameat2 && (args[4] & RENAME_EXCHANGE) != 0) {
                  ++exchanges;
                  return EINVAL;
                }
                // rename(from, to); renameat and renameat2 (dir, from, dir, to, flags). The first
                // rename onto the installed folder's name is the new folder's.
                const auto to = reinterpret_cast<const char*>(nr == SYS_rename ? args[1] : args[3]);
                if (c.second_rename_fails && app == to && !refused.exchange(true)) return EACCES;
                return 0;
              });
          const Outcome o = outcome_of(install(archive));
          end_death_test(hooked && exchanges > 0 && refused == c.second_rename_fails
                             && o.fault == c.fault && o.program == c.program && o.alone,
                         o);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The package changes on disk after its check, in place, just before it is unpacked (when the
// folder it goes into is made): another valid package, which would install. Only what was
// verified may be installed, so nothing is, and nothing unpacked is left.
TEST_F(UpdateInstall, APackageChangedAfterItsCheckIsNeverInstalled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto verified = test::tar_gz({{"zelq-tv-install", "new program", ""},
                                      {"resources/new.txt", "new", ""},
                                      {mark_name, mark, ""}});
  const auto changed = test::tar_gz({{"zelq-tv-install", "changed program", ""},
                                     {"resources/new.txt", "changed", ""},
                                     {mark_name, mark, ""}});
  EXPECT_EXIT(
      {
        std::atomic<bool> swapped = false;
        const bool hooked =
            test::hook_syscalls({SYS_mkdir, SYS_mkdirat}, [&](long nr, const auto& args) {
              // mkdir(path, mode); mkdirat(dir, path, mode)
              const std::string path =
                  reinterpret_cast<const char*>(nr == SYS_mkdir ? args[0] : args[1]);
              if (path.find("app.update-") != std::string::npos && !swapped.exchange(true))
                test::write_file(file, changed);  // the same file, rewritten
              return 0;
            });
        const Outcome o = outcome_of(install(verified));
        end_death_test(hooked && swapped && o.fault == UpdateFault::Changed
                           && o.program == "old program" && o.alone,
                       o);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace zelq::app::updater
