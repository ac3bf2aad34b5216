// The self-updater end to end: a "0.3.1" build of a tiny application, packaged, signed by the
// release kit (with a key minisign made), served by a real nginx, installed over an installed
// "0.3.0" folder, and relaunched; then each fault, after which the old folder still runs and
// nothing is left.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "app/updater/self_updater.hpp"
#include "config/identity.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/app_folder.hpp"
#include "infra/os/paths.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/env_guard.hpp"
#include "support/minisign_key.hpp"
#include "support/release_host.hpp"
#include "support/run_to_end.hpp"
#include "support/tiny_records_server.hpp"

namespace zelq::app::updater {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string mark_name(config::app_folder_mark);

// The mark that makes `folder` the program's own: `names` and itself, one a line.
void write_mark(const fs::path& folder, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  test::write_file(folder / mark_name, text + mark_name + "\n");
}

// Every path below `root` with its kind and content: two equal snapshots are byte-identical trees.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string at = e.path().lexically_relative(root).string();
    if (e.is_symlink())
      tree[at] = "link " + fs::read_symlink(e.path()).string();
    else if (e.is_directory())
      tree[at] = "folder";
    else
      tree[at] = "file " + test::read_file(e.path());
  }
  return tree;
}

// The cause of a failed step, nullopt when it succeeded.
template <class T>
std::optional<UpdateFault> fault_of(const std::expected<T, UpdateFailure>& result) {
  return result ? std::nullopt : std::optional(result.error().kind);
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class SelfUpdateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::MinisignKey updates{dir.path(), "updates"}, other{dir.path(), "other"};
  test::ReleaseHost host;
  fs::path installed = dir / "install" / "zelq-tv-install";  // the application folder
  fs::path downloads = dir / "downloads";                    // the updater's temporary folder
  asio::thread_pool pool{2};
  http::Client client{
      pool.get_executor(), nullptr,
      http::Timeouts{.connect = 3000ms, .low_speed_bytes = 1024, .low_speed_time = 2s}};

  void SetUp() override {
    fs::create_directories(installed / "resources");
    fs::copy_file(ZELQ_TEST_APP_OLD, installed / "zelq-tv-install");
    test::write_file(installed / "resources/version.txt", "0.3.0");
    write_mark(installed, {"zelq-tv-install", "resources"});
    fs::create_directories(downloads);
    fs::permissions(downloads, fs::perms::owner_all);  // this user's own, as the program makes it
  }

  std::string package(const std::vector<test::ArchiveEntry>& extra = {},
                      const std::string& version = "0.3.1") const {
    const std::string top = "zelq-tv-install-" + version + "/";
    const char* program = version == "0.3.1" ? ZELQ_TEST_APP_NEW : ZELQ_TEST_APP_OLD;
    std::vector<test::ArchiveEntry> entries = {
        {top, "", ""},
        {top + "zelq-tv-install", test::read_file(program), ""},
        {top + "resources/", "", ""},
        {top + "resources/version.txt", version, ""},
        {top + mark_name, "zelq-tv-install\nresources\n" + mark_name + "\n", ""}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return test::tar_gz(entries);
  }

  // Signed as a release is: under the name of this platform's package of `version`.
  std::string sign(const std::string& bytes, const test::MinisignKey& key,
                   std::string_view version = "0.3.1") const {
    return test::base64(key.sign_as(bytes, release::package_file_name(version)));
  }
  std::string sign(const std::string& bytes) const { return sign(bytes, updates); }

  void publish(const std::string& version, const std::string& package_path,
               const std::string& signature) const {
    host.put("/webos/installer/latest.json",
             R"({"version":")" + version
                 + R"(","notes":"fixes","pub_date":"2026-12-01T10:00:00Z",)"
                   R"("platforms":{"linux-x86_64":{"url":")"
                 + host.url(package_path) + R"(","signature":")" + signature + R"("}}})");
  }

  SelfUpdaterSettings settings() const {
    return SelfUpdaterSettings{.document_url = host.url("/webos/installer/latest.json"),
                               .public_key_file = updates.pub(),
                               .current_version = "0.3.0",
                               .app_dir = installed,
                               .executable = "zelq-tv-install",
                               .download_dir = downloads};
  }
  SelfUpdater updater() const { return SelfUpdater(settings(), client); }

  // Starts the program (zelq-headless) from `folder`, which then holds it and names it in its
  // mark, with this test's home and temporary folders; it sweeps what earlier runs left and ends.
  void next_start(const fs::path& folder) const {
    fs::copy_file(ZELQ_HEADLESS_EXE, folder / "zelq-headless");
    write_mark(folder, {"zelq-tv-install", "resources", "zelq-headless"});
    fs::create_directories(dir / "tmp");
    const auto next =
        test::run_child(folder / "zelq-headless", {}, "",
                        {{"HOME", (dir / "home").string()}, {"TMPDIR", (dir / "tmp").string()}});
    EXPECT_EQ(next.exit_code, 0) << next.err;
    // Wherever the folder is now, the program started from it goes again.
    for (const fs::path& at : {folder, installed})
      if (fs::exists(at / "zelq-headless")) fs::remove(at / "zelq-headless");
  }

  template <class T>
  T run(asio::awaitable<T> op) {
    return test::run_to_end(std::move(op));
  }

  std::string running_version() const {
    return test::run_child(installed / "zelq-tv-install", {}, "").out;
  }

  // The old version still runs, nothing but it is left in its parent folder, and nothing of the
  // download is left.
  void expect_untouched() const {
    EXPECT_EQ(running_version(), "0.3.0\n");
    EXPECT_EQ(test::read_file(installed / "resources/version.txt"), "0.3.0");
    EXPECT_EQ(entries_of(installed.parent_path()), std::vector<std::string>{"zelq-tv-install"});
    EXPECT_EQ(entries_of(downloads), std::vector<std::string>{});
  }
};

TEST_F(SelfUpdateTest, InstallsTheNewVersionAndRelaunchesIt) {
  const std::string bytes = package();
  host.put("/pkg/zelq-tv-install-0.3.1.tar.gz", bytes);
  publish("v0.3.1", "/pkg/zelq-tv-install-0.3.1.tar.gz", sign(bytes));
  SelfUpdater u = updater();

  auto offer = run(u.check());
  ASSERT_TRUE(offer) << offer.error().message();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version_text, "0.3.1");

  std::vector<json::Json> events;
  std::mutex mutex;
  auto installed_ok = run(u.download_and_install([&](const json::Json& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  }));
  ASSERT_TRUE(installed_ok) << installed_ok.error().message();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), json::Json::parse(R"({"event":"Started","data":{"contentLength":)"
                                              + std::to_string(bytes.size()) + "}}"));
  EXPECT_EQ(events.back(), json::Json::parse(R"({"event":"Finished"})"));
  std::size_t sum = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    sum += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(sum, bytes.size());

  EXPECT_EQ(running_version(), "0.3.1\n");
  EXPECT_EQ(test::read_file(installed / "resources/version.txt"), "0.3.1");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(installed.parent_path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"zelq-tv-install"})
      << "the old version and the staging folder are gone";
  EXPECT_EQ(entries_of(downloads), std::vector<std::string>{}) << "the download is gone";

  // The relaunched program proves it is the new version.
  const test::EnvGuard report_to("ZELQ_TEST_APP_REPORT", (dir / "relaunched").string());
  ASSERT_TRUE(relaunch(u.settings()));
  EXPECT_EQ(test::wait_for_line(dir / "relaunched", 30s), "0.3.1\n");
}

// The download waits in this user's own temporary folder, which another user can name first in
// the shared temporary folder (user ids are public): the update then waits in the user's cache
// folder instead, and installs. The other user's folder is neither used nor changed.
TEST_F(SelfUpdateTest, AnotherUsersFolderAtTheTemporaryNameBlocksNoUpdate) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
  const test::EnvGuard home("HOME", (dir / "home").string()), tmp("TMPDIR", (dir / "tmp").string()),
      runtime("XDG_RUNTIME_DIR", std::nullopt);
  const fs::path taken = dir / "tmp" / paths::private_temp_name();
  fs::create_directories(taken);
  fs::permissions(taken, fs::perms::owner_all);
  ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
  const std::string bytes = package();
  host.put("/pkg/p.tar.gz", bytes);
  publish("0.3.1", "/pkg/p.tar.gz", sign(bytes));
  SelfUpdaterSettings s = settings();
  s.download_dir = std::nullopt;  // the program's own choice
  SelfUpdater u(s, client);

  const auto installed_ok = run(u.download_and_install([](const json::Json&) {}));
  ASSERT_TRUE(installed_ok) << installed_ok.error().message();
  EXPECT_EQ(running_version(), "0.3.1\n");
  const fs::path fallback = dir / "home" / ".cache" / "zelq-tv-install";
  EXPECT_TRUE(fs::is_directory(fallback)) << "where the download waited";
  EXPECT_EQ(entries_of(fallback), std::vector<std::string>{}) << "the download is gone";
  struct stat st {};
  ASSERT_EQ(::lstat(taken.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_TRUE(fs::is_empty(taken));
}

TEST_F(SelfUpdateTest, NothingNewerIsNoUpdateAndIsNeverInstalled) {
  const std::string bytes = package();
  host.put("/pkg/p.tar.gz", bytes);
  for (const std::string version : {"0.3.0", "0.2.9", "0.3.0-rc.1"}) {
    publish(version, "/pkg/p.tar.gz", sign(bytes));
    SelfUpdater u = updater();
    auto offer = run(u.check());
    ASSERT_TRUE(offer) << offer.error().message();
    EXPECT_FALSE(offer->has_value()) << version;
    EXPECT_EQ(fault_of(run(u.download_and_install([](const json::Json&) {}))),
              UpdateFault::NothingNewer)
        << version;
    expect_untouched();
  }
}

TEST_F(SelfUpdateTest, EveryFaultLeavesTheOldVersionRunning) {
  struct Case {
    std::string name;
    UpdateFault fault;  // the check that refused it
    std::string package_bytes;
    std::string signature;  // empty: a valid one
    std::string path = "/pkg/p.tar.gz";
  };
  const std::string good = package();
  const std::vector<Case> cases = {
      {"signature by another key", UpdateFault::BadSignature, good, sign(good, other)},
      {"signature of other bytes", UpdateFault::BadSignature, good, sign(good + "x")},
      // Inside the folder once resolved, but libarchive refuses any "..".
      {"a \"../\" entry", UpdateFault::Unpack,
       package({{"zelq-tv-install-0.3.1/../escaped.txt", "x", ""}}), ""},
      {"an absolute path", UpdateFault::BadPackage,
       package({{"/tmp/zelq-update-escape.txt", "x", ""}}), ""},
      {"package missing (404)", UpdateFault::Unreachable, good, "", "/pkg/missing.tar.gz"},
      {"stalled download", UpdateFault::Unreachable, std::string(200'000, 'z'), "",
       "/slow/p.tar.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path != "/pkg/missing.tar.gz") host.put(c.path, c.package_bytes);
    publish("0.3.1", c.path, c.signature.empty() ? sign(c.package_bytes) : c.signature);
    SelfUpdater u = updater();
    ASSERT_TRUE(run(u.check()));
    auto result = run(u.download_and_install([](const json::Json&) {}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, c.fault) << result.error().message();
    expect_untouched();
  }
  EXPECT_FALSE(fs::exists("/tmp/zelq-update-escape.txt"));
}

// The update document is not signed, the name in the signature's trusted comment is: only this
// platform's package of exactly the offered version is installed.
TEST_F(SelfUpdateTest, TheSignedNameMustBeThisPlatformsPackageOfTheOfferedVersion) {
  const std::string old_build = package({}, "0.3.0");
  const std::string good = package();
  std::string other_platform = release::package_file_name("0.3.1");
  other_platform.replace(
      other_platform.find(release::platform_key()), release::platform_key().size(),
      release::platform_key() == "darwin-x86_64" ? "linux-x86_64" : "darwin-x86_64");
  struct Case {
    std::string name, version, bytes, signature;
  };
  const std::vector<Case> cases = {
      {"an old signed build offered as newer", "9.9.9", old_build,
       sign(old_build, updates, "0.3.0")},
      {"a newer build signed under another version", "0.3.2", good, sign(good)},
      {"another platform's signed package", "0.3.1", good,
       test::base64(updates.sign_as(good, other_platform))},
      {"a trusted comment without a name", "0.3.1", good,
       test::base64(updates.sign(good, "zelq-tv-install 0.3.1"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.put("/pkg/p.tar.gz", c.bytes);
    publish(c.version, "/pkg/p.tar.gz", c.signature);
    SelfUpdater u = updater();
    auto offer = run(u.check());
    ASSERT_TRUE(offer && offer->has_value());
    auto result = run(u.download_and_install([](const json::Json&) {}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              update_failure(UpdateFault::BadSignature,
                             "the signature is not for " + release::package_file_name(c.version)));
    expect_untouched();
  }
}

// Killed while the update unpacks, no destructor runs: the half-unpacked folder is the next
// start's to remove, and the installed version still runs.
TEST_F(SelfUpdateTest, AKillWhileUnpackingLeavesNothingAfterTheNextStart) {
  // Many files of random bytes: unpacking lasts long enough to be caught in the middle.
  std::mt19937_64 random(7);
  std::vector<test::ArchiveEntry> filler;
  for (int i = 0; i < 2000; ++i) {
    std::string bytes(16 * 1024, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    filler.push_back({"zelq-tv-install-0.3.1/resources/filler/" + std::to_string(i), bytes, ""});
  }
  const std::string bytes = package(filler);
  host.put("/pkg/p.tar.gz", bytes);
  publish("0.3.1", "/pkg/p.tar.gz", sign(bytes));

  // The program's temporary folder, where the download waits while it is unpacked.
  fs::create_directories(dir / "tmp");
  test::BackgroundChild runner(
      ZELQ_UPDATE_RUNNER,
      {host.url("/webos/installer/latest.json"), updates.pub_file().string(), installed.string()},
      {{"TMPDIR", (dir / "tmp").string()}}, dir / "runner.out");
  fs::path staging;
  ASSERT_TRUE(test::eventually(
      [&] {
        for (const auto& e : fs::directory_iterator(installed.parent_path()))
          if (e.path().filename().string().starts_with("zelq-tv-install.update-")
              && !fs::is_empty(e.path()))
            staging = e.path();
        return !staging.empty();
      },
      60s))
      << test::read_file(dir / "runner.out");
  runner.signal(SIGKILL);
  ASSERT_TRUE(runner.wait(5s));
  ASSERT_TRUE(fs::exists(staging)) << "the kill left the half-unpacked folder";
  // The download waits in this user's own folder of the temporary folder.
  const fs::path own = dir / "tmp" / paths::private_temp_name();
  ASSERT_EQ(entries_of(dir / "tmp"), std::vector<std::string>{own.filename().string()});
  ASSERT_EQ(entries_of(own).size(), 1u) << "and the downloaded package";

  // The next start of the program, from its installed folder.
  next_start(installed);
  write_mark(installed, {"zelq-tv-install", "resources"});
  expect_untouched();
  EXPECT_EQ(entries_of(own), std::vector<std::string>{});
}

// Only a folder that is provably the program's own is ever replaced: not a prefix or a download
// folder that holds the program beside other things, with or without a mark copied in by hand.
// Those stay byte-identical, the old program goes on, and such a folder is not even taken for the
// installed one.
TEST_F(SelfUpdateTest, OnlyTheProgramsOwnFolderIsReplaced) {
  const std::string bytes = package();
  host.put("/pkg/p.tar.gz", bytes);
  publish("0.3.1", "/pkg/p.tar.gz", sign(bytes));
  const fs::path prefix = dir / "prefix";
  struct Case {
    std::string name;
    fs::path folder;
    std::function<void()> arrange;
    bool updated;
  };
  const auto program_in_prefix = [&] {
    fs::create_directories(prefix / "resources");
    fs::copy_file(ZELQ_TEST_APP_OLD, prefix / "zelq-tv-install");
    test::write_file(prefix / "resources/version.txt", "0.3.0");
    test::write_file(prefix / "bin/other-program", "#!/bin/sh\n");
    test::write_file(prefix / "share/ZELQ TV INSTALL/tv.json", R"({"ip":"192.168.1.20"})");
    test::write_file(prefix / "lib/libother.so", "elf");
    test::write_file(prefix / "notes.txt", "the user's own file");
  };
  const std::vector<Case> cases = {
      {"the packaged folder", installed, [] {}, true},
      {"the program straight in a prefix", prefix, program_in_prefix, false},
      {"the same with the mark copied in beside foreign entries", prefix,
       [&] {
         program_in_prefix();
         write_mark(prefix, {"zelq-tv-install", "resources"});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix);
    c.arrange();
    const auto before = snapshot(c.folder);
    const auto beside = entries_of(c.folder.parent_path());
    EXPECT_EQ(paths::self_contained_folder(c.folder / "zelq-tv-install").app_dir.empty(),
              !c.updated);

    SelfUpdaterSettings s = settings();
    s.app_dir = c.folder;
    SelfUpdater u(s, client);
    ASSERT_TRUE(run(u.check()));
    const auto result = run(u.download_and_install([](const json::Json&) {}));
    EXPECT_EQ(entries_of(downloads), std::vector<std::string>{});
    if (c.updated) {
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(running_version(), "0.3.1\n");
    } else {
      ASSERT_FALSE(result) << "the folder was replaced";
      EXPECT_EQ(result.error().kind, UpdateFault::NotOwnFolder);
      EXPECT_EQ(result.error().message(),
                c.folder.string() + " is not the program's own folder: "
                    + (before.contains(mark_name) ? mark_name + " does not name \"bin\""
                                                  : "it has no " + mark_name));
      EXPECT_EQ(snapshot(c.folder), before) << "byte-identical";
      EXPECT_EQ(test::run_child(c.folder / "zelq-tv-install", {}, "").out, "0.3.0\n");
      EXPECT_EQ(entries_of(c.folder.parent_path()), beside) << "nothing new beside it";
    }
  }
}

// An installation that is not the program's own does not even ask for updates.
TEST_F(SelfUpdateTest, AnInstallationThatIsNotTheProgramsOwnDoesNotAsk) {
  SelfUpdaterSettings s = settings();
  s.app_dir.clear();
  SelfUpdater u(s, client);
  EXPECT_EQ(fault_of(run(u.check())), UpdateFault::NotUpdatable);
  EXPECT_EQ(fault_of(run(u.download_and_install([](const json::Json&) {}))),
            UpdateFault::NotUpdatable);
  EXPECT_TRUE(host.requests().empty());
  expect_untouched();
}

// A host that announces far more than an installer can be is refused at once, however slowly it
// would drip it; nothing of it stays.
TEST_F(SelfUpdateTest, AnAnnouncedGibibyteDrippedAt2KiBPerSecondEndsAtOnceAndLeavesNothing) {
  host.put_sparse("/drip2k/p.tar.gz", std::uintmax_t{1} << 30);
  publish("0.3.1", "/drip2k/p.tar.gz", sign("unused"));
  // The program's own limits, not the test's shorter ones.
  http::Client own_limits(pool.get_executor());
  SelfUpdater u(settings(), own_limits);
  ASSERT_TRUE(run(u.check()));
  const auto began = std::chrono::steady_clock::now();
  const auto result = run(u.download_and_install([](const json::Json&) {}));
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, UpdateFault::Unreachable);
  EXPECT_NE(result.error().message().find("Maximum file size exceeded"), std::string::npos)
      << result.error().message();
  EXPECT_LT(took, 10s);
  expect_untouched();
}

// Without a length, the transfer's deadline derives from the installer's cap: here (with limits
// scaled down) 1 s plus the cap at 32 MiB/s, 5 s for 128 MiB.
TEST_F(SelfUpdateTest, AnUnsizedDripEndsAtTheDeadlineFromTheCapAndLeavesNothing) {
  host.put_sparse("/unsized-drip2k/p.tar.gz", std::uintmax_t{1} << 30);
  publish("0.3.1", "/unsized-drip2k/p.tar.gz", sign("unused"));
  constexpr std::size_t rate = 32 << 20;
  const auto deadline = 1s + std::chrono::seconds((release::installer_cap + rate - 1) / rate);
  http::Client scaled(pool.get_executor(), nullptr,
                      http::Timeouts{.grace = 1s, .min_average_rate = rate});
  SelfUpdater u(settings(), scaled);
  ASSERT_TRUE(run(u.check()));
  std::atomic<std::size_t> received = 0;
  const auto began = std::chrono::steady_clock::now();
  const auto result = run(u.download_and_install([&](const json::Json& e) {
    if (e["event"] == "Progress") received += e["data"]["chunkLength"].get<std::size_t>();
  }));
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), update_failure(UpdateFault::Unreachable,
                                           "Operation timed out: the transfer took longer than "
                                               + std::to_string(deadline.count()) + " s"));
  EXPECT_GT(received.load(), 0u) << "it was dripping";
  EXPECT_GE(took, deadline);
  EXPECT_LT(took, deadline + 5s);
  expect_untouched();
}

// The page gives up on a slow download: the transfer ends within about a second, its file goes,
// and nothing is installed.
TEST_F(SelfUpdateTest, ACancelledDownloadEndsAtOnceAndLeavesNothing) {
  host.put_sparse("/drip2k/p.tar.gz", std::uintmax_t{1} << 20);
  publish("0.3.1", "/drip2k/p.tar.gz", sign("unused"));
  SelfUpdater u = updater();
  ASSERT_TRUE(run(u.check()));
  std::atomic<bool> dripping = false;
  bool was_dripping = false;
  std::size_t files_while_dripping = 0;
  std::chrono::steady_clock::time_point cancelled;
  std::thread page([&] {
    was_dripping = test::eventually([&] { return dripping.load(); }, 20s);
    files_while_dripping = entries_of(downloads).size();
    cancelled = std::chrono::steady_clock::now();
    u.cancel();
  });
  const auto result = run(u.download_and_install([&](const json::Json& e) {
    if (e["event"] == "Progress") dripping = true;
  }));
  const auto ended = std::chrono::steady_clock::now();
  page.join();
  EXPECT_TRUE(was_dripping);
  EXPECT_EQ(files_while_dripping, 1u) << "the download was being written";
  EXPECT_LT(ended - cancelled, 3s);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), update_failure(UpdateFault::Cancelled, "the transfer was cancelled"));
  expect_untouched();
}

// A package handed over one byte per TLS record: the page hears of it about ten times a second,
// not once a byte, and the lengths it hears still add up to the whole.
TEST_F(SelfUpdateTest, OneByteTlsRecordsMakeABoundedNumberOfProgressPosts) {
  const std::string bytes = package();
  test::TinyRecordsServer tiny(bytes);
  host.put("/webos/installer/latest.json", R"({"version":"0.3.1","url":")" + tiny.url("/p.tar.gz")
                                               + R"(","signature":")" + sign(bytes) + R"("})");
  SelfUpdater u = updater();
  ASSERT_TRUE(run(u.check()));
  std::size_t posts = 0, sum = 0;
  const auto began = std::chrono::steady_clock::now();
  const auto result = run(u.download_and_install([&](const json::Json& e) {
    if (e["event"] != "Progress") return;
    ++posts;
    sum += e["data"]["chunkLength"].get<std::size_t>();
  }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(tiny.records_sent(), bytes.size());
  EXPECT_EQ(sum, bytes.size());
  EXPECT_LE(posts, static_cast<std::size_t>(seconds * 10) + 2)
      << bytes.size() << " records in " << seconds << " s";
  EXPECT_EQ(running_version(), "0.3.1\n");
}

// A kill between the two renames of an update (where the system cannot swap folders in one step)
// leaves the program's folder missing and the old one set aside: the next start puts it back,
// and once the program's folder is in place a folder set aside is swept.
TEST_F(SelfUpdateTest, TheNextStartPutsBackOrSweepsTheFolderSetAside) {
  const fs::path aside =
      installed.parent_path() / app_folder::aside_name("zelq-tv-install").value();
  fs::rename(installed, aside);
  next_start(aside);  // the old version, started from where it was set aside
  EXPECT_FALSE(fs::exists(aside));
  write_mark(installed, {"zelq-tv-install", "resources"});
  expect_untouched();

  fs::create_directories(aside / "resources");
  test::write_file(aside / "resources/version.txt", "previous");
  next_start(installed);
  write_mark(installed, {"zelq-tv-install", "resources"});
  expect_untouched();
}

TEST_F(SelfUpdateTest, ADocumentOverPlainHttpIsRefused) {
  host.put("/webos/installer/latest.json",
           R"({"version":"0.3.1","url":"http://127.0.0.1/p.tar.gz","signature":"eA=="})");
  const auto offer = run(updater().check());
  ASSERT_FALSE(offer);
  EXPECT_EQ(offer.error().kind, UpdateFault::BadDocument) << offer.error().message();
}

}  // namespace
}  // namespace zelq::app::updater
