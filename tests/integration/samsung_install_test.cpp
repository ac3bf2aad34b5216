// samsung_scan and samsung_install end to end through zelq-headless: the fake Samsung tool in a
// resource folder of the test's own, and a real nginx release host at the build's address.
#include <csignal>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/paths.hpp"
#include "support/headless.hpp"
#include "support/release_host.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using json::Json;
namespace fs = std::filesystem;

constexpr std::string_view app_id = "zelqIPTVpl.VADIZIVUZadado";
using namespace std::chrono_literals;

// What an install left below a temporary folder: everything but this user's own folder there,
// once it is empty again (it stays, for the next install).
std::vector<std::string> install_leftovers(const fs::path& tmp) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(tmp, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const bool own_empty_folder = it.depth() == 0 && it->is_directory() && !it->is_symlink()
                                  && it->path().filename() == paths::private_temp_name()
                                  && fs::is_empty(it->path());
    if (!own_empty_folder) found.push_back(it->path().lexically_relative(tmp).string());
  }
  return found;
}

class SamsungInstallTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path home = dir / "home", resources = dir / "resources", tmp = dir / "tmp";
  std::string shipped = std::string(30'000, 'w') + " shipped wgt";
  std::unique_ptr<test::ReleaseHost> host;

  void SetUp() override {
    fs::create_directories(home);
    fs::create_directories(tmp);
    fs::create_directories(resources / "samsung");
    fs::copy_file(fs::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
                  resources / "samsung/apps2samsung-cli-x64");
    test::write_file(resources / "samsung/VADIZIVUZadado.wgt", shipped);
    scenario(R"({"installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 5.1"}]}]})");
  }

  void TearDown() override {
    host.reset();
    // Whatever happened: nothing of an install in the temporary folder, no tool process left.
    EXPECT_EQ(install_leftovers(tmp), std::vector<std::string>{});
    EXPECT_EQ(test::processes_left_behind(dir.path().string()), std::vector<std::string>{});
  }

  // The program's own folder in tmp, where work folders go.
  fs::path work() const { return tmp / paths::private_temp_name(); }

  void scenario(std::string_view json) const { test::write_file(dir / "scenario.json", json); }

  void serve(const std::string& package,
             test::ReleaseHost::Key key = test::ReleaseHost::Key::Feed) {
    start_host();
    host->publish_feed("samsung", "5.1", package, "/s/zelq.wgt", {.key = key});
  }

  // The release host at the build's address, if it is not running yet.
  void start_host() {
    if (!host) host = std::make_unique<test::ReleaseHost>(test::configured_release_port());
  }

  // A signed manifest naming `path` on the host and the digest of `signed_package`, which need
  // not be what `path` serves.
  void publish(const std::string& signed_package, const std::string& path,
               test::ReleaseHost::Key key = test::ReleaseHost::Key::Feed) const {
    host->put_signed("/samsung/latest.json",
                     test::manifest_json("5.1", app_id, host->url(path),
                                         crypto::hex_lower(crypto::sha256(signed_package))),
                     key);
  }

  // zelq-headless's environment: this test's HOME and TMPDIR, and the fake tool's files;
  // `extra` comes last and wins.
  test::EnvList environment(const test::EnvList& extra = {}) const {
    test::EnvList env = {{"HOME", home.string()},
                         {"TMPDIR", tmp.string()},
                         {"FAKE_SAMSUNG_LOG", (dir / "calls.jsonl").string()},
                         {"FAKE_SAMSUNG_SCENARIO", (dir / "scenario.json").string()}};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  test::HeadlessOutcome command(const std::string& cmd, const Json& args,
                                const test::EnvList& extra_env = {}) const {
    auto out =
        test::run_headless(cmd, args, {"--resources", resources.string()}, environment(extra_env));
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out;
  }
  test::HeadlessOutcome install(const std::string& ip, const test::EnvList& extra_env = {}) const {
    return command("samsung_install", {{"ip", ip}}, extra_env);
  }

  std::vector<Json> calls() const {
    std::vector<Json> out;
    if (fs::exists(dir / "calls.jsonl"))
      for (const auto& line : test::lines_of(test::read_file(dir / "calls.jsonl")))
        out.push_back(Json::parse(line));
    return out;
  }
  std::vector<std::string> subs() const {
    std::vector<std::string> out;
    for (const Json& c : calls()) out.push_back(c["sub"]);
    return out;
  }
  std::string data_dir() const { return (home / ".local/share/ZELQ TV INSTALL/samsung").string(); }
  fs::path tv_json() const { return home / ".local/share/ZELQ TV INSTALL/tv.json"; }
};

TEST_F(SamsungInstallTest, InstallsTheServerPackageWithTheToolsStages) {
  const std::string package = std::string(50'000, 'p') + " server wgt";
  serve(package);
  scenario(R"({"install":[{"lines":[
      {"err":"Sign-in is needed, opening the browser"},
      {"out":"Installing on TV - stdout, not a stage"},
      {"err":"Generating author certificate"},
      {"err":"upload 50%"},
      {"err":"Installing on TV 10.0.0.5"},
      {"err":"Launching the app"}]}],
    "installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 5.1"}]}]})");
  const auto out = install("  10.0.0.5 ");
  EXPECT_EQ(out.events,
            (std::vector<std::string>{"Downloading", "Validating", "Login", "Authorizing",
                                      "Installing", "Launching", "Completed"}));
  EXPECT_EQ(out.reply["ok"], Json::parse(R"({"version":"5.1","source":"server"})"));
  const auto c = calls();
  ASSERT_EQ(subs(), (std::vector<std::string>{"install", "installed"}));
  const std::string wgt = c[0]["argv"][1];
  EXPECT_TRUE(std::regex_match(
      wgt, std::regex(work().string() + "/zelq-sam-[0-9a-f-]{36}/VADIZIVUZadado\\.wgt")))
      << wgt;
  EXPECT_EQ(c[0]["argv"],
            Json({"install", wgt, "--tv", "10.0.0.5", "--launch", "-y", "--data-dir", data_dir()}));
  EXPECT_EQ(c[0]["packageSha256"], crypto::hex_lower(crypto::sha256(package)));
  EXPECT_EQ(c[0]["packageDirMode"], "700");
  EXPECT_EQ(c[1]["argv"], Json({"installed", "--tv", "10.0.0.5", "--data-dir", data_dir()}));
  EXPECT_EQ(
      test::read_file(tv_json()),
      "{\n  \"ip\": \"10.0.0.5\",\n  \"installed_version\": \"5.1\",\n  \"brand\": \"samsung\"\n}");
}

TEST_F(SamsungInstallTest, ShippedPackageAndItsVersion) {
  struct Case {
    std::optional<std::string> version_txt;
    std::string version;
  };
  for (const Case& c :
       {Case{"3.2\n", "3.2"}, Case{std::nullopt, "incluida"}, Case{"  \n", "incluida"}}) {
    fs::remove(resources / "samsung/version.txt");
    if (c.version_txt) test::write_file(resources / "samsung/version.txt", *c.version_txt);
    const auto out = install("192.168.1.30");
    EXPECT_EQ(out.reply["ok"],
              Json::parse(R"({"version":")" + c.version + R"(","source":"bundled"})"))
        << out.reply.dump();
    EXPECT_EQ(calls().back()["sub"], "installed");
    const auto all = calls();
    const Json install_call = all.at(all.size() - 2);
    EXPECT_EQ(install_call["argv"][1], (resources / "samsung/VADIZIVUZadado.wgt").string())
        << "used in place";
    EXPECT_EQ(install_call["packageSha256"], crypto::hex_lower(crypto::sha256(shipped)));
  }
}

TEST_F(SamsungInstallTest, FailuresBeforeTheTool) {
  serve("x", test::ReleaseHost::Key::Other);
  auto untrusted = install("10.0.0.5");
  EXPECT_EQ(untrusted.reply["err"], "E_FEED");
  EXPECT_EQ(untrusted.events, std::vector<std::string>{"Downloading"});
  host.reset();

  // The package comes first: unreachable feed and no shipped package is E_PAYLOAD even for an
  // invalid address.
  fs::remove(resources / "samsung/VADIZIVUZadado.wgt");
  EXPECT_EQ(install("999.1.1.1").reply["err"], "E_PAYLOAD");

  // With a package in hand, the address is checked; the downloaded package's folder goes.
  serve("server package");
  auto bad_ip = install("10.0.0");
  EXPECT_EQ(bad_ip.reply["err"], "E_BAD_IP");
  EXPECT_EQ(bad_ip.events, std::vector<std::string>{"Downloading"});
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(fs::exists(tv_json()));
}

// Past a correctly signed manifest, the package itself still decides: bytes other than the
// signed ones are refused, a package the host cannot deliver is as good as no host, and a package
// that cannot be put down is no install.
TEST_F(SamsungInstallTest, ThePackageAfterAGoodSignature) {
  const std::string signed_package = std::string(20'000, 's') + " signed wgt";
  test::write_file(dir / "not-a-folder", "a file");
  struct Case {
    std::string name;
    std::string served;  // what the manifest's address answers with; empty: a 404
    test::EnvList env;
    std::string reply;
    std::vector<std::string> events;
    std::optional<std::string> package_used;  // what the tool was given, if it ran
  };
  const std::vector<std::string> downloading = {"Downloading"};
  const Case cases[] = {
      {"other bytes",
       signed_package + "!",
       {},
       R"({"id":1,"err":"E_FEED"})",
       downloading,
       std::nullopt},
      {"one byte changed",
       std::string(20'000, 's') + " signed wgT",
       {},
       R"({"id":1,"err":"E_FEED"})",
       downloading,
       std::nullopt},
      {"no package at its address",
       "",
       {},
       R"({"id":1,"ok":{"version":"incluida","source":"bundled"}})",
       {"Downloading", "Validating", "Completed"},
       shipped},
      {"temporary folder cannot be written",
       signed_package,
       {{"TMPDIR", (dir / "not-a-folder").string()}},
       R"({"id":1,"err":"E_WORKSPACE"})",
       downloading,
       std::nullopt},
  };
  start_host();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "calls.jsonl");
    fs::remove(tv_json());
    const std::string path = "/s/" + std::to_string(&c - cases) + ".wgt";
    if (!c.served.empty()) host->put(path, c.served);
    publish(signed_package, path);

    const auto out = install("10.0.0.5", c.env);
    EXPECT_EQ(out.reply, Json::parse(c.reply));
    EXPECT_EQ(out.events, c.events);
    if (c.package_used) {
      ASSERT_FALSE(calls().empty());
      EXPECT_EQ(calls()[0]["packageSha256"], crypto::hex_lower(crypto::sha256(*c.package_used)));
      EXPECT_EQ(calls()[0]["argv"][1], (resources / "samsung/VADIZIVUZadado.wgt").string());
    } else {
      EXPECT_EQ(subs(), std::vector<std::string>{}) << "no tool started";
    }
    EXPECT_EQ(fs::exists(tv_json()), out.reply.contains("ok")) << "saved after a success only";
    EXPECT_EQ(install_leftovers(tmp), std::vector<std::string>{});
    EXPECT_EQ(test::read_file(dir / "not-a-folder"), "a file");
  }
}

// This user's folder in the temporary folder, already there but open to everyone (put there by
// someone else, or loosened): no work folder goes in it, and without one nothing is installed.
TEST_F(SamsungInstallTest, AWorkFolderOthersMayEnterIsNoWorkspace) {
  start_host();
  const std::string package = std::string(20'000, 's') + " signed wgt";
  host->put("/s/p.wgt", package);
  publish(package, "/s/p.wgt");
  fs::create_directory(work());
  fs::permissions(work(), fs::perms(0777));

  const auto out = install("10.0.0.5");
  EXPECT_EQ(out.reply, Json::parse(R"({"id":1,"err":"E_WORKSPACE"})"));
  EXPECT_EQ(out.events, std::vector<std::string>{"Downloading"});
  EXPECT_EQ(subs(), std::vector<std::string>{}) << "no tool started";
  EXPECT_TRUE(fs::is_empty(work())) << "nothing put where others may reach it";
  EXPECT_EQ(fs::status(work()).permissions(), fs::perms(0777)) << "not ours to change";
  fs::remove(work());
}

// User ids are public: another user may create this user's folder in the shared temporary folder
// first, and from a sticky folder its owner cannot remove it. That blocks nothing: the work folder
// goes into the user's own cache folder instead, and what a killed install left there is the next
// start's to remove. The other user's folder is neither used nor changed.
TEST_F(SamsungInstallTest, AnotherUsersFolderAtTheNameBlocksNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
  fs::create_directory(work());
  fs::permissions(work(), fs::perms::owner_all);
  ASSERT_EQ(::chown(work().c_str(), 65534, 65534), 0);
  const fs::path fallback = home / ".cache" / "zelq-tv-install";
  const auto fallback_entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fallback)) names.push_back(e.path().string());
    return names;
  };

  serve(std::string(10'000, 'k') + " server wgt");
  const auto out = install("10.0.0.5");
  EXPECT_EQ(out.reply, Json::parse(R"({"id":1,"ok":{"version":"5.1","source":"server"}})"));
  const auto c = calls();
  ASSERT_FALSE(c.empty()) << "no tool started";
  const std::string wgt = c[0]["argv"][1];
  EXPECT_TRUE(std::regex_match(
      wgt, std::regex(fallback.string() + "/zelq-sam-[0-9a-f-]{36}/VADIZIVUZadado\\.wgt")))
      << wgt;
  EXPECT_EQ(c[0]["packageDirMode"], "700");
  EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fallback_entries(), std::vector<std::string>{}) << "nothing left";

  // Killed while the tool runs: the work folder stays in the fallback until the next start.
  scenario(R"({"install":[{"lines":[{"err":"Installing on TV"}],"runMs":600000}]})");
  test::BackgroundChild headless(ZELQ_HEADLESS_EXE, {"--resources", resources.string()},
                                 environment(), dir / "headless.out");
  headless.write_input(R"({"id":1,"cmd":"samsung_install","args":{"ip":"10.0.0.5"}})"
                       "\n");
  ASSERT_TRUE(test::eventually([&] { return subs().size() == 3; }, 60s))
      << test::read_file(dir / "headless.out");
  headless.signal(SIGKILL);
  ASSERT_TRUE(headless.wait(30s));
  EXPECT_TRUE(test::eventually(
      [&] { return test::processes_left_behind(dir.path().string()).empty(); }, 30s));
  ASSERT_EQ(fallback_entries().size(), 1u) << "the kill left the work folder";
  const auto next =
      test::run_child(ZELQ_HEADLESS_EXE, {"--resources", resources.string()}, "", environment());
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(fallback_entries(), std::vector<std::string>{}) << "the next start removed it";

  struct stat st {};
  ASSERT_EQ(::lstat(work().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u) << "the other user's folder is theirs still";
  EXPECT_TRUE(fs::is_empty(work()));
  fs::remove(work());
}

// Killed outright, no destructor runs: the tool guard ends the tool and the child it started,
// and the next start removes the work folder the install left.
TEST_F(SamsungInstallTest, AfterASigkillTheToolEndsAndTheNextStartRemovesTheWorkFolder) {
  serve(std::string(10'000, 'k') + " server wgt");
  scenario(R"({"install":[{"lines":[{"err":"Installing on TV"}],
                           "grandchildMs":600000,"runMs":600000}]})");
  const std::string mark = dir.path().string();
  test::BackgroundChild headless(ZELQ_HEADLESS_EXE, {"--resources", resources.string()},
                                 environment(), dir / "headless.out");
  headless.write_input(R"({"id":1,"cmd":"samsung_install","args":{"ip":"10.0.0.5"}})"
                       "\n");
  const auto tools_child_runs = [&] {
    for (const std::string& process : test::processes_running(mark))
      if (process.find(": sleep ") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(test::eventually(tools_child_runs, 60s)) << test::read_file(dir / "headless.out");
  ASSERT_NE(install_leftovers(tmp), std::vector<std::string>{}) << "the work folder is there";

  headless.signal(SIGKILL);
  ASSERT_TRUE(headless.wait(30s));
  EXPECT_TRUE(test::eventually([&] { return test::processes_running(mark).empty(); }, 30s))
      << "the tool and its child still run: "
      << testing::PrintToString(test::processes_running(mark));
  EXPECT_NE(install_leftovers(tmp), std::vector<std::string>{}) << "the kill left the work folder";

  const auto next =
      test::run_child(ZELQ_HEADLESS_EXE, {"--resources", resources.string()}, "", environment());
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(install_leftovers(tmp), std::vector<std::string>{});
}

// A host that serves the older manifest again after a newer one was installed has nothing
// installed: E_FEED, without a word to the tool, and the television record stays.
TEST_F(SamsungInstallTest, AnOlderManifestAfterANewerOneInstallsNothing) {
  host = std::make_unique<test::ReleaseHost>(test::configured_release_port());
  host->publish_feed("samsung", "5.0", "old package", "/s/old.wgt",
                     {.published = "2026-01-01T00:00:00Z"});
  const std::string old_manifest = test::read_file(host->root() / "samsung/latest.json");
  const std::string old_signature = test::read_file(host->root() / "samsung/latest.json.sig");
  host->publish_feed("samsung", "5.1", "new package", "/s/new.wgt",
                     {.published = "2026-01-01T00:00:01Z"});
  EXPECT_EQ(install("10.0.0.5").reply["ok"], Json::parse(R"({"version":"5.1","source":"server"})"));
  const std::string saved = test::read_file(tv_json());
  // Should the tool be reached after all, it fails at once rather than waiting.
  scenario(R"({"install":[{"lines":[{"err":"error: not expected"}],"exit":1}]})");

  host->put("/samsung/latest.json", old_manifest);
  host->put("/samsung/latest.json.sig", old_signature);
  const auto replayed = install("10.0.0.5");
  EXPECT_EQ(replayed.reply["err"], "E_FEED");
  EXPECT_EQ(replayed.events, std::vector<std::string>{"Downloading"});
  EXPECT_EQ(subs(), (std::vector<std::string>{"install", "installed"})) << "the first install only";
  EXPECT_EQ(test::read_file(tv_json()), saved);
}

// A manifest dated in the far future, signed by a kit that did not refuse it, locks nothing: the
// maker's next manifest, correctly dated and published after this installer met that one (plus the
// margin), installs; yesterday's, served again, is still refused.
TEST_F(SamsungInstallTest, AManifestFromTheFarFutureLocksNothing) {
  start_host();
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  host->publish_feed("samsung", "5.0", "yesterday's package", "/s/5.0.wgt",
                     {.published = format_rfc3339(now - 24h)});
  const std::string old_manifest = test::read_file(host->root() / "samsung/latest.json");
  const std::string old_signature = test::read_file(host->root() / "samsung/latest.json.sig");
  EXPECT_EQ(install("10.0.0.5").reply["ok"]["version"], "5.0");

  const std::string future = "package from the future";
  host->put("/s/future.wgt", future);
  host->put_signed("/samsung/latest.json",
                   test::manifest_json("5.1", app_id, host->url("/s/future.wgt"),
                                       crypto::hex_lower(crypto::sha256(future)),
                                       R"(, "published": "9999-12-31T23:59:59Z")"));
  EXPECT_EQ(install("10.0.0.5").reply["ok"]["version"], "5.1");

  // Two hours later, as the mark's file says.
  const fs::path mark = home / ".local/share/ZELQ TV INSTALL/samsung-feed.json";
  fs::last_write_time(mark, fs::last_write_time(mark) - 2h);
  host->publish_feed("samsung", "5.2", "today's package", "/s/5.2.wgt");
  EXPECT_EQ(install("10.0.0.5").reply["ok"], Json::parse(R"({"version":"5.2","source":"server"})"));

  host->put("/samsung/latest.json", old_manifest);
  host->put("/samsung/latest.json.sig", old_signature);
  const auto replayed = install("10.0.0.5");
  EXPECT_EQ(replayed.reply["err"], "E_FEED");
  EXPECT_EQ(subs().size(), 6u) << "three installs, each confirmed; the replay reached no tool";
}

TEST_F(SamsungInstallTest, CertificateConflictUninstallsAndTriesOnceMore) {
  scenario(R"({"install":[
      {"lines":[{"err":"Installing on TV"},{"err":"error: app signed with a DIFFERENT CERTIFICATE"}],"exit":1},
      {"lines":[{"err":"Re-signing"},{"err":"Launching"}]}],
    "uninstall":[{"lines":[{"err":"error: not installed"}],"exit":1}],
    "installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado"}]}]})");
  const auto out = install("10.0.0.5");
  EXPECT_EQ(out.reply["ok"]["source"], "bundled");
  EXPECT_EQ(out.events, (std::vector<std::string>{"Downloading", "Validating", "Installing",
                                                  "Installing", "Launching", "Completed"}));
  EXPECT_EQ(subs(), (std::vector<std::string>{"install", "uninstall", "install", "installed"}));
  EXPECT_EQ(calls()[1]["argv"],
            Json({"uninstall", app_id, "--tv", "10.0.0.5", "--data-dir", data_dir()}));
}

TEST_F(SamsungInstallTest, ASecondConflictIsAnInstallFailure) {
  scenario(
      R"({"install":[{"lines":[{"err":"Error: allow-remove needed"},{"err":"error: author certificate not match"}],"exit":1}]})");
  const auto out = install("10.0.0.5");
  EXPECT_EQ(out.reply["err"], "E_S_INSTALL|error: author certificate not match");
  EXPECT_EQ(subs(), (std::vector<std::string>{"install", "uninstall", "install"}));
}

TEST_F(SamsungInstallTest, AFailedInstallIsCodedByTheToolsErrorLine) {
  struct Case {
    std::string lines, failure;
  };
  const Case cases[] = {
      {R"({"err":"Error: could not connect to 10.0.0.5"},{"err":"error [118, -12]"})",
       "E_S_NOTV|error [118, -12]"},
      {R"({"err":"waiting"},{"err":"ERROR: NO SIGN-IN ARRIVED"})",
       "E_S_LOGIN|ERROR: NO SIGN-IN ARRIVED"},
      {R"({"err":"the TV rejected the package"})", "E_S_CERT"},
      {R"({"err":"  error: indented does not count"})", "E_S_INSTALL"},
  };
  for (const Case& c : cases) {
    scenario(R"({"install":[{"lines":[)" + c.lines + R"(],"exit":1}]})");
    EXPECT_EQ(install("10.0.0.5").reply["err"], c.failure) << c.lines;
  }
}

TEST_F(SamsungInstallTest, AnInstallCountsOnlyOnceTheTvListsTheApp) {
  const std::string ok_install = R"("install":[{"lines":[{"err":"Installing on TV"}]}])";
  struct Case {
    std::string installed;
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {R"({"lines":[{"out":"other.app"}]})",
       "E_S_INSTALL|la app no aparece en la TV despues de instalar"},
      {R"({"lines":[{"out":"ZELQIPTVPL.VADIZIVUZADADO"}]})",
       "E_S_INSTALL|la app no aparece en la TV despues de instalar"},
      {R"({"lines":[{"err":"zelqIPTVpl.VADIZIVUZadado"}]})", std::nullopt},
      {R"({"lines":[{"err":"error: TV busy"}],"exit":3})", std::nullopt},
  };
  for (const Case& c : cases) {
    scenario("{" + ok_install + R"(,"installed":[)" + c.installed + "]}");
    const auto out = install("10.0.0.5");
    if (c.failure) {
      EXPECT_EQ(out.reply["err"], *c.failure) << c.installed;
      EXPECT_NE(out.events.back(), "Completed");
    } else {
      EXPECT_TRUE(out.reply.contains("ok")) << c.installed;
      EXPECT_EQ(out.events.back(), "Completed");
    }
  }
}

TEST_F(SamsungInstallTest, ScanAnswersTheToolsDocument) {
  scenario(
      R"({"scan":[{"lines":[{"err":"searching"},{"out":"{\"ok\":true,\"tvs\":[{\"ip\":\"10.0.0.7\",\"ready\":true}],\"localIp\":\"10.0.0.2\"}"}],"exit":2}]})");
  auto out = command("samsung_scan", Json::object());
  EXPECT_EQ(
      out.reply["ok"],
      Json::parse(
          R"({"local_ip":"10.0.0.2","tvs":[{"ip":"10.0.0.7","developerMode":false,"ready":true}],"blocked":false})"));
  EXPECT_EQ(calls().at(0)["argv"], Json({"scan", "--json", "--data-dir", data_dir()}));

  scenario(R"({"scan":[{"lines":[{"out":"{\"ok\":false}"},{"err":"  network down  "}]}]})");
  EXPECT_EQ(command("samsung_scan", Json::object()).reply["err"],
            "E_RUNTIME|scan failed   network down");
  scenario(R"({"scan":[{"lines":[{"out":"{\"ok\":false,\"error\":\"\"}"}]}]})");
  EXPECT_EQ(command("samsung_scan", Json::object()).reply["err"], "E_RUNTIME");
  fs::remove(resources / "samsung/apps2samsung-cli-x64");
  EXPECT_EQ(command("samsung_scan", Json::object()).reply["err"],
            "E_RUNTIME|No se pudo iniciar el proceso: No such file or directory (os error 2)");
}

// The real first-progress limit, once: a tool that keeps printing lines nobody recognises.
TEST_F(SamsungInstallTest, AToolWithoutProgressForSixtySecondsIsNoTelevision) {
  // Lines for 100 s, then an exit with 0: only the first-progress limit ends it with E_S_NOTV.
  std::string lines;
  for (int i = 0; i < 20; ++i)
    lines += std::string(i ? "," : "") + R"({"err":"still here","delayMs":5000})";
  scenario(R"({"install":[{"lines":[)" + lines + "]}]}");
  const auto start = std::chrono::steady_clock::now();
  const auto out = install("10.0.0.5");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(out.reply["err"], "E_S_NOTV|la TV no responde");
  EXPECT_EQ(out.events, (std::vector<std::string>{"Downloading", "Validating"}));
  EXPECT_GE(took, 60s);
  EXPECT_LT(took, 95s) << "the limit, not the tool's end";
}

}  // namespace
}  // namespace zelq
