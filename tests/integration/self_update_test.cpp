// The self-updater end to end: a "0.3.1" build of a tiny application, packaged, signed by the
// release kit (with a key minisign made), served by a real nginx, installed over an installed
// "0.3.0" folder, and relaunched; then each fault, after which the old folder still runs and
// nothing is left.
#include <csignal>
#include <random>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "app/updater/self_updater.hpp"
#include "infra/release/crypto.hpp"
#include "infra/os/paths.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/minisign_key.hpp"
#include "support/release_host.hpp"
#include "support/run_to_end.hpp"

namespace zelq::app::updater {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SelfUpdateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::MinisignKey updates{dir.path(), "updates"}, other{dir.path(), "other"};
  test::ReleaseHost host;
  fs::path installed = dir / "install" / "zelq-tv-install";  // the application folder
  asio::thread_pool pool{2};
  http::Client client{
      pool.get_executor(), nullptr,
      http::Timeouts{.connect = 3000ms, .low_speed_bytes = 1024, .low_speed_time = 2s}};

  void SetUp() override {
    fs::create_directories(installed / "resources");
    fs::copy_file(ZELQ_TEST_APP_OLD, installed / "zelq-tv-install");
    test::write_file(installed / "resources/version.txt", "0.3.0");
  }

  std::string package(const std::vector<test::ArchiveEntry>& extra = {},
                      const std::string& version = "0.3.1") const {
    const std::string top = "zelq-tv-install-" + version + "/";
    const char* program = version == "0.3.1" ? ZELQ_TEST_APP_NEW : ZELQ_TEST_APP_OLD;
    std::vector<test::ArchiveEntry> entries = {
        {top, "", ""},
        {top + "zelq-tv-install", test::read_file(program), ""},
        {top + "resources/", "", ""},
        {top + "resources/version.txt", version, ""}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return test::tar_gz(entries);
  }

  // Signed as a release is: under the name of this platform's package of `version`.
  std::string sign(const std::string& bytes, const test::MinisignKey& key,
                   std::string_view version = "0.3.1") const {
    return test::base64(key.sign_as(bytes, package_file_name(version)));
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

  SelfUpdater updater() const {
    return SelfUpdater(SelfUpdaterSettings{.document_url = host.url("/webos/installer/latest.json"),
                                           .public_key_file = updates.pub(),
                                           .current_version = "0.3.0",
                                           .app_dir = installed,
                                           .executable = "zelq-tv-install"},
                       client);
  }

  template <class T>
  T run(asio::awaitable<T> op) {
    return test::run_to_end(std::move(op));
  }

  std::string running_version() const {
    return test::run_child(installed / "zelq-tv-install", {}, "").out;
  }

  // The old version still runs and nothing but it is left in its parent folder.
  void expect_untouched() const {
    EXPECT_EQ(running_version(), "0.3.0\n");
    EXPECT_EQ(test::read_file(installed / "resources/version.txt"), "0.3.0");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(installed.parent_path()))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"zelq-tv-install"});
  }
};

TEST_F(SelfUpdateTest, InstallsTheNewVersionAndRelaunchesIt) {
  const std::string bytes = package();
  host.put("/pkg/zelq-tv-install-0.3.1.tar.gz", bytes);
  publish("v0.3.1", "/pkg/zelq-tv-install-0.3.1.tar.gz", sign(bytes));
  SelfUpdater u = updater();

  auto offer = run(u.check());
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version_text, "0.3.1");

  std::vector<json::Json> events;
  std::mutex mutex;
  auto installed_ok = run(u.download_and_install([&](const json::Json& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  }));
  ASSERT_TRUE(installed_ok) << installed_ok.error();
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

  // The relaunched program proves it is the new version.
  ::setenv("ZELQ_TEST_APP_REPORT", (dir / "relaunched").c_str(), 1);
  ASSERT_TRUE(relaunch(u.settings()));
  const std::string report = test::wait_for_line(dir / "relaunched", 5s);
  ::unsetenv("ZELQ_TEST_APP_REPORT");
  EXPECT_EQ(report, "0.3.1\n");
}

TEST_F(SelfUpdateTest, NothingNewerIsNoUpdateAndIsNeverInstalled) {
  const std::string bytes = package();
  host.put("/pkg/p.tar.gz", bytes);
  for (const std::string version : {"0.3.0", "0.2.9", "0.3.0-rc.1"}) {
    publish(version, "/pkg/p.tar.gz", sign(bytes));
    SelfUpdater u = updater();
    auto offer = run(u.check());
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_FALSE(offer->has_value()) << version;
    EXPECT_FALSE(run(u.download_and_install([](const json::Json&) {}))) << version;
    expect_untouched();
  }
}

TEST_F(SelfUpdateTest, EveryFaultLeavesTheOldVersionRunning) {
  struct Case {
    std::string name;
    std::string package_bytes;
    std::string signature;  // empty: a valid one
    std::string path = "/pkg/p.tar.gz";
  };
  const std::string good = package();
  const std::vector<Case> cases = {
      {"signature by another key", good, sign(good, other)},
      {"signature of other bytes", good, sign(good + "x")},
      {"a \"../\" entry", package({{"zelq-tv-install-0.3.1/../escaped.txt", "x", ""}}), ""},
      {"an absolute path", package({{"/tmp/zelq-update-escape.txt", "x", ""}}), ""},
      {"package missing (404)", good, "", "/pkg/missing.tar.gz"},
      {"stalled download", std::string(200'000, 'z'), "", "/slow/p.tar.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path != "/pkg/missing.tar.gz") host.put(c.path, c.package_bytes);
    publish("0.3.1", c.path, c.signature.empty() ? sign(c.package_bytes) : c.signature);
    SelfUpdater u = updater();
    ASSERT_TRUE(run(u.check()));
    auto result = run(u.download_and_install([](const json::Json&) {}));
    EXPECT_FALSE(result);
    expect_untouched();
  }
  EXPECT_FALSE(fs::exists("/tmp/zelq-update-escape.txt"));
}

// The update document is not signed, the name in the signature's trusted comment is: only this
// platform's package of exactly the offered version is installed.
TEST_F(SelfUpdateTest, TheSignedNameMustBeThisPlatformsPackageOfTheOfferedVersion) {
  const std::string old_build = package({}, "0.3.0");
  const std::string good = package();
  std::string other_platform = package_file_name("0.3.1");
  other_platform.replace(other_platform.find(platform_key()), platform_key().size(),
                         platform_key() == "darwin-x86_64" ? "linux-x86_64" : "darwin-x86_64");
  struct Case {
    std::string name, version, bytes, signature;
  };
  const std::vector<Case> cases = {
      {"an old signed build offered as newer", "9.9.9", old_build, sign(old_build, updates, "0.3.0")},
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
    EXPECT_EQ(result.error(), "the signature is not for " + package_file_name(c.version));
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

  test::BackgroundChild runner(ZELQ_UPDATE_RUNNER,
                               {host.url("/webos/installer/latest.json"),
                                updates.pub_file().string(), installed.string()},
                               {}, dir / "runner.out");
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

  // The next start of the program, from its installed folder.
  fs::copy_file(ZELQ_HEADLESS_EXE, installed / "zelq-headless");
  fs::create_directories(dir / "tmp");
  const auto next = test::run_child(installed / "zelq-headless", {}, "",
                                    {{"HOME", (dir / "home").string()},
                                     {"TMPDIR", (dir / "tmp").string()}});
  fs::remove(installed / "zelq-headless");
  EXPECT_EQ(next.exit_code, 0) << next.err;
  expect_untouched();
}

// Only the program's own folder (its resources/ beside it) is ever swapped: a shared bin/ with the
// resources under ../share is not, and such an installation does not even ask for updates.
TEST_F(SelfUpdateTest, OnlyASelfContainedFolderIsUpdated) {
  EXPECT_EQ(paths::self_contained_folder(installed / "zelq-tv-install").app_dir, installed);
  fs::create_directories(dir / "prefix/bin");
  fs::create_directories(dir / "prefix/share/zelq-tv-install");
  EXPECT_TRUE(paths::self_contained_folder(dir / "prefix/bin/zelq-tv-install").app_dir.empty());
  EXPECT_TRUE(paths::self_contained_folder({}).app_dir.empty());

  const std::string bytes = package();
  host.put("/pkg/p.tar.gz", bytes);
  publish("0.3.1", "/pkg/p.tar.gz", sign(bytes));
  SelfUpdaterSettings settings = updater().settings();
  settings.app_dir.clear();
  SelfUpdater u(settings, client);
  EXPECT_FALSE(run(u.check()));
  EXPECT_FALSE(run(u.download_and_install([](const json::Json&) {})));
  EXPECT_TRUE(host.requests().empty());
  expect_untouched();
}

TEST_F(SelfUpdateTest, ADocumentOverPlainHttpIsRefused) {
  host.put("/webos/installer/latest.json",
           R"({"version":"0.3.1","url":"http://127.0.0.1/p.tar.gz","signature":"eA=="})");
  EXPECT_FALSE(run(updater().check()));
}

}  // namespace
}  // namespace zelq::app::updater
