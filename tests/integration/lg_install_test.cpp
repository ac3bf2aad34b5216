// start_install end to end through zelq-headless, inside a network namespace of the test's own:
// the real Node running fake webOS tools, a real nginx release host, a real TCP probe.
#include <csignal>
#include <regex>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "support/lg_testbed.hpp"
#include "support/netns.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

using json::Json;
using test::NetNamespace;
using namespace std::chrono_literals;

const std::vector<std::string> all_stages = {"Downloading", "Validating", "Authorizing",
                                             "Installing",  "Launching",  "Completed"};

// Returns the prefix of all_stages that ends at `last`, inclusive. For example, "Authorizing"
// gives Downloading, Validating, Authorizing. A name not in the list gives all six stages.
std::vector<std::string> stages_up_to(const std::string& last) {
  std::vector<std::string> out;
  for (const auto& s : all_stages) {
    out.push_back(s);
    if (s == last) break;
  }
  return out;
}

// Each test gets its own network namespace. The program, the release host and the television
// listener are all run inside it through ns->run, so the addresses they bind or reach stay private
// to the test.
class LgInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a namespace `ns` stays null. TearDown tests that and skips its checks, since nothing
    // ran.
    if (!NetNamespace::available()) GTEST_SKIP() << "needs root for a network namespace";
    ns = std::make_unique<NetNamespace>();
  }

  void TearDown() override {
    if (!ns) return;
    // The servers the test started are released before the checks below, so the leftover-process
    // list only has to account for what the installs left.
    host.reset();
    tv.reset();
    // Whatever happened: no session folder, no temporary package, no process left behind.
    EXPECT_TRUE(!std::filesystem::exists(bed.sessions())
                || std::filesystem::is_empty(bed.sessions()));
    // Both checks compare against an empty vector, so a failure prints the names of whatever was
    // left.
    EXPECT_EQ(bed.temporary_files(), std::vector<std::string>{});
    EXPECT_EQ(bed.leftover_processes(), std::vector<std::string>{});
  }

  // A release host inside the namespace at the build's own address, serving `package`.
  void serve_release(const std::string& package,
                     test::ReleaseHost::Key key = test::ReleaseHost::Key::Feed) {
    // The host is built inside the namespace so that its sockets live there, where the program
    // looks for the release host.
    ns->run([&] { host = std::make_unique<test::ReleaseHost>(test::configured_release_port()); });
    // Publishes version 2.0.1 of `package` under "webos", signed with `key`. Key::Other gives a
    // feed that the cases below expect to be refused with E_FEED.
    host->publish_feed("webos", "2.0.1", package, "/files/zelq-2.0.1.ipk", {.key = key});
  }

  // A television whose developer-mode port accepts connections.
  void tv_listens() {
    // Port 9922 is the one the program probes before installing. Resetting `tv` closes it, and
    // later connections are refused, as RenewDevmodeFailures relies on.
    ns->run([&] { tv = std::make_unique<test::TcpListener>(NetNamespace::address, 9922); });
  }

  // The passphrase default "AbC123" is six characters long. The five-character "AbC12" is what the
  // failure cases use to get E_BAD_PASSPHRASE.
  test::LgTestbed::Outcome install(const std::string& ip, const std::string& passphrase = "AbC123",
                                   bool resources = true, test::EnvList env = {}) {
    test::LgTestbed::Outcome out;
    ns->run([&] { out = bed.start_install(ip, passphrase, resources, env); });
    // The exit code is 0 even for installs whose reply carries "err": failures travel in the
    // reply, and the failure tests below call this same helper.
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out;
  }

  // zelq-headless left running with an install whose ares-install never ends (its child too, with
  // `sleeper`), once that call has begun.
  std::unique_ptr<test::BackgroundChild> install_that_hangs(bool sleeper) {
    tv_listens();
    // The 600000 ms delay keeps ares-install, and with `sleeper` a child it spawns, alive far
    // longer than any test. The install therefore stays in Installing until the test signals the
    // program.
    bed.scenario(sleeper ? R"({"ares-install":[{"delayMs":600000,"spawnSleeper":true}]})"
                         : R"({"ares-install":[{"delayMs":600000}]})");
    std::unique_ptr<test::BackgroundChild> headless;
    ns->run([&] { headless = bed.start_install_in_background("10.77.0.1", "AbC123"); });
    // Three recorded calls means ares-setup-device, ares-novacom and ares-install have all
    // started. Only then do the session folder and the temporary package exist for the callers to
    // inspect.
    EXPECT_TRUE(test::eventually([&] { return kinds().size() == 3; }, 30s)) << "ares-install runs";
    return headless;
  }

  // The "kind" of each recorded tool call, in call order. Kinds such as "ares-install-remove" and
  // "ares-launch-devmode" tell apart calls of the same tool that have different purposes.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Json& call : bed.calls()) out.push_back(call["kind"]);
    return out;
  }

  // Declared first, so it is destroyed after the namespace and the servers.
  test::LgTestbed bed;
  std::unique_ptr<NetNamespace> ns;
  // Null until serve_release. FailuresBeforeTheToolsRun resets it between cases, so one case's
  // feed is not served to the next.
  std::unique_ptr<test::ReleaseHost> host;
  std::unique_ptr<test::TcpListener> tv;
};

TEST_F(LgInstallTest, InstallsTheServerPackageAndRemembersTheTelevision) {
  // 120000 bytes plus a marked end, so the digest check at calls[2] covers the whole transfer, not
  // just a short body.
  const std::string package = std::string(120'000, 'v') + "server package";
  serve_release(package);
  tv_listens();
  // Surrounding spaces and a tab are trimmed. The registration argument and tv.json both carry the
  // bare address.
  const auto out = install("  10.77.0.1 \t", "AbC123");

  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(out.reply, Json::parse(R"({"id":1,"ok":{"version":"2.0.1","source":"server"}})"));

  const auto calls = bed.calls();
  // The five calls of a successful install, in order: register the device, fetch its key, install,
  // renew Developer Mode, launch.
  ASSERT_EQ(calls.size(), 5u);
  const std::string cli = (bed.resources() / "runtime/node_modules/@webos-tools/cli/bin").string();
  EXPECT_EQ(
      calls[0]["args"],
      Json::parse(
          R"(["--add","vedozo","-i","host=10.77.0.1","-i","port=9922","-i","username=prisoner"])"));
  EXPECT_EQ(calls[1]["args"], Json::parse(R"(["--device","vedozo","--getkey"])"));
  EXPECT_EQ(calls[1]["stdin"], "AbC123\n") << "the passphrase is asked for, never an argument";
  EXPECT_EQ(calls[2]["args"].size(), 3u);
  EXPECT_EQ(calls[2]["args"][0], "--device");
  EXPECT_EQ(calls[2]["args"][1], "vedozo");
  // The package is written to the work folder as zelq-<UUID>.ipk. The pattern requires a version-4
  // UUID: the third group starts with 4 and the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      calls[2]["args"][2].get<std::string>(),
      std::regex(
          bed.work().string()
          + "/zelq-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.ipk")))
      << calls[2]["args"][2];
  // The tool received exactly the served bytes.
  EXPECT_EQ(calls[2]["packageSha256"], crypto::hex_lower(crypto::sha256(package)));
  // Mode 600: only the owner can read the downloaded package.
  EXPECT_EQ(calls[2]["packageMode"], "600");
  // Developer Mode renewed, as its app's "Extend" button does, before the app is launched.
  EXPECT_EQ(calls[3]["args"],
            Json::parse(R"(["--device","vedozo","com.palmdts.devmode","-p","{\"extend\":true}"])"));
  EXPECT_EQ(calls[4]["args"], Json::parse(R"(["--device","vedozo","com.zelq.iptvplayer"])"));

  // The session folder is a 36-character UUID-shaped name under sessions(). Every later call must
  // share it.
  const std::string session = calls[0]["HOME"];
  EXPECT_TRUE(std::regex_match(session, std::regex(bed.sessions().string() + "/[0-9a-f-]{36}")))
      << session;
  // Every tool sees the same session folder as HOME, APPDATA and USERPROFILE, so whichever
  // variable a tool consults for its data, it finds the key written by ares-novacom.
  for (const Json& call : calls) {
    EXPECT_EQ(call["HOME"], session);
    EXPECT_EQ(call["APPDATA"], session);
    EXPECT_EQ(call["USERPROFILE"], session);
    EXPECT_EQ(call["homeMode"], "700") << "the session folder holds the key and the passphrase";
    // Each call runs its own tool's .js script from the shipped CLI bin folder, under Node with
    // both symlink-preserving flags.
    EXPECT_EQ(call["tool"].get<std::string>() + ".js",
              std::filesystem::path(call["script"].get<std::string>()).filename());
    EXPECT_EQ(call["execArgv"],
              Json::parse(R"(["--preserve-symlinks","--preserve-symlinks-main"])"));
    EXPECT_EQ(std::filesystem::path(call["script"].get<std::string>()).parent_path(), cli);
    for (const Json& arg : call["args"]) {
      EXPECT_NE(arg, "--data-dir");
      // The passphrase never appears in any argument. It reaches ares-novacom only on standard
      // input.
      EXPECT_EQ(arg.get<std::string>().find("AbC123"), std::string::npos);
    }
    // Only the key fetch reads standard input. Every other tool gets an empty one.
    if (call["kind"] != "ares-novacom") {
      EXPECT_EQ(call["stdin"], "");
    }
  }

  // The exact text is compared: two-space indentation, the key order ip, installed_version, brand,
  // and no trailing newline.
  EXPECT_EQ(
      test::read_file(bed.tv_json()),
      "{\n  \"ip\": \"10.77.0.1\",\n  \"installed_version\": \"2.0.1\",\n  \"brand\": \"lg\"\n}");
}

TEST_F(LgInstallTest, FallsBackToTheShippedPackageWhenTheHostIsUnreachable) {
  // No serve_release: nothing answers at the release address. The install falls back to the
  // package shipped in the resource folder and reports version "incluida", source "bundled".
  tv_listens();
  const auto out = install("10.77.0.1");
  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(out.reply["ok"], Json::parse(R"({"version":"incluida","source":"bundled"})"));
  // calls[2] is ares-install. It received the shipped package byte for byte.
  EXPECT_EQ(bed.calls()[2]["packageSha256"],
            crypto::hex_lower(crypto::sha256(bed.shipped_package())));
  EXPECT_EQ(test::read_file(bed.tv_json()),
            "{\n  \"ip\": \"10.77.0.1\",\n  \"installed_version\": \"incluida\",\n  \"brand\": "
            "\"lg\"\n}");
}

TEST_F(LgInstallTest, FailuresBeforeTheToolsRun) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    // Defaults that most cases repeat explicitly, since aggregate initialisation fills the fields
    // in declaration order.
    std::string ip = "10.77.0.1", passphrase = "AbC123";
    bool resources = true;
    test::EnvList env = {};
    std::string failure;  // exact, or a prefix when it ends with "*"
    // The progress events printed before the failure. Feed, workspace and payload failures stop in
    // Downloading, while address, passphrase and session-folder checks get as far as Validating.
    std::vector<std::string> events;
  };
  const std::string package = "package bytes";
  const std::vector<std::string> downloading = {"Downloading"};
  const std::vector<std::string> validating = {"Downloading", "Validating"};
  // The cases share one testbed and run in this order. Calls and tv.json accumulate across them,
  // and the checks after the loop cover all eight.
  const Case cases[] = {
      {"untrustworthy feed",
       [&] { serve_release(package, test::ReleaseHost::Key::Other); },
       "10.77.0.1",
       "AbC123",
       true,
       {},
       "E_FEED",
       downloading},
      {"unreachable feed, no resource folder",
       [] {},
       "10.77.0.1",
       "AbC123",
       false,
       {},
       "carpeta de recursos no indicada",
       downloading},
      {"package file cannot be written",
       [] {},
       "10.77.0.1",
       "AbC123",
       true,
       {{"TMPDIR", (bed.tmp() / "missing").string()}},
       "E_WORKSPACE",
       downloading},
      {"server package, no tool runtime",
       [&] { serve_release(package); },
       "10.77.0.1",
       "AbC123",
       false,
       {},
       "carpeta de recursos no indicada",
       downloading},
      {"public address", [] {}, "8.8.8.8", "AbC123", true, {}, "E_BAD_IP", validating},
      {"short passphrase", [] {}, "10.77.0.1", "AbC12", true, {}, "E_BAD_PASSPHRASE", validating},
      {"no session folder",
       [] {},
       "10.77.0.1",
       "AbC123",
       true,
       {{"HOME", (bed.tmp() / "no-such-home\xFF").string()}},
       "E_WORKSPACE",
       validating},
      // Last: the damage stays.
      {"unreachable feed, damaged payload",
       [&] { bed.damage_payload(); },
       "10.77.0.1",
       "AbC123",
       true,
       {},
       "E_PAYLOAD",
       downloading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops any feed left by the previous case before this case prepares its own.
    host.reset();
    c.prepare();
    const auto out = install(c.ip, c.passphrase, c.resources, c.env);
    EXPECT_EQ(out.reply["err"], c.failure);
    EXPECT_EQ(out.events, c.events);
  }
  // calls() is not cleared between cases, so an empty list proves that no tool ran in any of them.
  EXPECT_TRUE(bed.calls().empty()) << "no tool ran";
  EXPECT_FALSE(std::filesystem::exists(bed.tv_json())) << "nothing is saved after a failure";
}

// A host that serves the older manifest again after a newer one was installed has nothing
// installed: E_FEED, no tool runs, and the television record stays.
TEST_F(LgInstallTest, AnOlderManifestAfterANewerOneInstallsNothing) {
  // Two manifests are published one second apart. The older one's manifest and signature files are
  // read before the newer publication overwrites them.
  ns->run([&] { host = std::make_unique<test::ReleaseHost>(test::configured_release_port()); });
  host->publish_feed("webos", "2.0.0", "old package", "/files/old.ipk",
                     {.published = "2026-01-01T00:00:00Z"});
  const std::string old_manifest = test::read_file(host->root() / "webos/latest.json");
  const std::string old_signature = test::read_file(host->root() / "webos/latest.json.sig");
  host->publish_feed("webos", "2.0.1", "new package", "/files/new.ipk",
                     {.published = "2026-01-01T00:00:01Z"});
  tv_listens();
  // The first install takes the newer 2.0.1.
  EXPECT_EQ(install("10.77.0.1").reply["ok"]["version"], "2.0.1");
  const std::string saved = test::read_file(bed.tv_json());
  bed.clear_calls();
  // Should the tools be reached after all, they fail at once rather than waiting.
  bed.scenario(R"({"ares-setup-device":[{"exit":255}]})");

  // The replayed pair still carries a genuine signature, so only its being older than what was
  // installed can make the second install end in E_FEED at Downloading.
  host->put("/webos/latest.json", old_manifest);
  host->put("/webos/latest.json.sig", old_signature);
  const auto replayed = install("10.77.0.1");
  EXPECT_EQ(replayed.reply["err"], "E_FEED");
  EXPECT_EQ(replayed.events, std::vector<std::string>{"Downloading"});
  EXPECT_TRUE(bed.calls().empty()) << "no tool ran";
  // tv.json keeps the newer install's record byte for byte.
  EXPECT_EQ(test::read_file(bed.tv_json()), saved);
}

TEST_F(LgInstallTest, ToolFailuresHaveTheirCodesAndMaskThePassphrase) {
  tv_listens();
  struct Case {
    // `failure` is CODE|detail. The detail is the tool's stdout followed directly by its stderr,
    // trimmed, with the passphrase replaced by [REDACTED]. For example, "out AbC123 " and
    // "ares-setup-device ERR! bad AbC123\n" give "out [REDACTED] ares-setup-device ERR! bad
    // [REDACTED]".
    std::string name, scenario, failure;
    std::string last_stage;
    std::vector<std::string> calls;
  };
  // The retry happens only for an ordinary install failure: two ares-install calls around a
  // removal, and the reported detail is the second failure's. An install failure whose output
  // mentions a bad passphrase gives E_PASSPHRASE with a single ares-install call.
  const Case cases[] = {
      {"registration fails",
       R"({"ares-setup-device":[{"exit":255,"stdout":"out AbC123 ","stderr":"ares-setup-device ERR! bad AbC123\n"}]})",
       "E_RUNTIME|out [REDACTED] ares-setup-device ERR! bad [REDACTED]",
       "Authorizing",
       {"ares-setup-device"}},
      {"key fetch fails",
       R"({"ares-novacom":[{"exit":255,"stderr":"ares-novacom ERR! Failed to get ssh private key for AbC123\n"}]})",
       "E_PASSPHRASE|ares-novacom ERR! Failed to get ssh private key for [REDACTED]",
       "Authorizing",
       {"ares-setup-device", "ares-novacom"}},
      {"install fails twice",
       R"({"ares-install":[{"exit":255,"stderr":"first failure"},{"exit":255,"stderr":"  second failure AbC123\n"}]})",
       "E_INSTALL|second failure [REDACTED]",
       "Installing",
       {"ares-setup-device", "ares-novacom", "ares-install", "ares-install-remove",
        "ares-install"}},
      {"wrong passphrase shows at install",
       R"({"ares-install":[{"exit":255,"stderr":"ares-install ERR! Cannot parse privateKey: Malformed OpenSSH private key. Bad passphrase?\n"}]})",
       "E_PASSPHRASE|ares-install ERR! Cannot parse privateKey: Malformed OpenSSH private key. Bad "
       "passphrase?",
       "Installing",
       {"ares-setup-device", "ares-novacom", "ares-install"}},
      {"launch fails",
       R"({"ares-launch":[{"exit":1,"stdout":"not launched"}]})",
       "E_LAUNCH|not launched",
       "Launching",
       {"ares-setup-device", "ares-novacom", "ares-install", "ares-launch-devmode", "ares-launch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scenario is replaced and the calls cleared for each case, so kinds() holds only this
    // case's calls and no earlier scripted failure carries over.
    bed.scenario(c.scenario);
    bed.clear_calls();
    const auto out = install("10.77.0.1");
    EXPECT_EQ(out.reply["err"], c.failure);
    // Events run up to and including the stage that failed. No later stage is printed.
    EXPECT_EQ(out.events, stages_up_to(c.last_stage));
    EXPECT_EQ(kinds(), c.calls);
  }
  EXPECT_FALSE(std::filesystem::exists(bed.tv_json()));
}

TEST_F(LgInstallTest, AFirstInstallFailureIsRetriedAfterARemoval) {
  tv_listens();
  // The first ares-install fails and the removal fails too. The second ares-install still runs and
  // succeeds, so a failed removal does not stop the retry.
  bed.scenario(
      R"({"ares-install":[{"exit":255,"stderr":"install failed"},{"exit":0,"stdout":"Success"}],
                   "ares-install-remove":[{"exit":255,"stderr":"not installed"}]})");
  const auto out = install("10.77.0.1");
  // The retry stays inside Installing: no second Installing event.
  EXPECT_EQ(out.events, all_stages) << "Installing is reported once";
  EXPECT_EQ(out.reply["ok"]["source"], "bundled");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"ares-setup-device", "ares-novacom", "ares-install",
                                               "ares-install-remove", "ares-install",
                                               "ares-launch-devmode", "ares-launch"}));
  // calls[3] is the removal. It names the app id that ares-launch later starts.
  EXPECT_EQ(bed.calls()[3]["args"],
            Json::parse(R"(["--device","vedozo","--remove","com.zelq.iptvplayer"])"));
}

// The events of an install in the order printed, as "install-progress:STAGE" or
// "devmode-renewal".
std::vector<std::string> event_names(const test::HeadlessOutcome& out) {
  std::vector<std::string> names;
  // Events other than install-progress and devmode-renewal are skipped. The two kinds are merged
  // into one list so their relative order can be checked.
  for (const Json& e : out.all_events) {
    if (e["event"] == "install-progress")
      names.push_back(e["payload"].get<std::string>());
    else if (e["event"] == "devmode-renewal")
      names.push_back("devmode-renewal");
  }
  return names;
}

// The payloads of the devmode-renewal events of `out`.
std::vector<Json> renewal_events(const test::HeadlessOutcome& out) {
  std::vector<Json> payloads;
  for (const Json& e : out.all_events)
    if (e["event"] == "devmode-renewal") payloads.push_back(e["payload"]);
  return payloads;
}

// Now as the program writes it, to the second.
std::string now_text() {
  // Floored to whole seconds, like the program's own timestamps. before <= at <= after then holds
  // as a string comparison of two texts from the same formatter.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return format_rfc3339(now);
}

TEST_F(LgInstallTest, RenewsDeveloperModeBeforeTheLaunchAndRemembersIt) {
  tv_listens();
  const std::string before = now_text();
  // Not const: a reply without "ok" reads as null and fails the expectation.
  auto out = install("10.77.0.1");
  const std::string after = now_text();
  ASSERT_EQ(out.reply["ok"]["source"], "bundled") << out.reply;
  // The renewal is reported after Installing and before Launching, matching the
  // ares-launch-devmode call that comes between ares-install and ares-launch.
  EXPECT_EQ(event_names(out),
            (std::vector<std::string>{"Downloading", "Validating", "Authorizing", "Installing",
                                      "devmode-renewal", "Launching", "Completed"}));
  const auto renewals = renewal_events(out);
  ASSERT_EQ(renewals.size(), 1u);
  // Exactly two keys on success: "renewed" and "at". A refusal carries "detail" instead of "at".
  ASSERT_EQ(renewals[0].size(), 2u) << renewals[0];
  EXPECT_EQ(renewals[0]["renewed"], true);
  const std::string at = renewals[0]["at"];
  EXPECT_TRUE(before <= at && at <= after) << at;

  // devmode.json is keyed by address. After a success it holds the renewal time and nulls for the
  // failure fields.
  EXPECT_EQ(test::read_file(bed.devmode_json()), "{\n  \"10.77.0.1\": {\n    \"renewed_at\": \"" + at
                                                     + "\",\n    \"failed_at\": null,\n    "
                                                       "\"failure\": null\n  }\n}");
  // The renewal is kept in devmode.json and adds nothing to tv.json's three keys.
  EXPECT_EQ(Json::parse(test::read_file(bed.tv_json())).size(), 3u) << "tv.json keeps its keys";
  // Another start of the program answers what was remembered.
  EXPECT_EQ(bed.command("devmode_renewal", {{"ip", "10.77.0.1"}}).reply["ok"],
            Json({{"renewed_at", at}, {"failed_at", nullptr}, {"failure", nullptr}}));
}

TEST_F(LgInstallTest, ARefusedRenewalIsToldAndRememberedButTheInstallGoesOn) {
  tv_listens();
  // A long answer: what the page is told and what is remembered is its end, the passphrase masked.
  bed.scenario(
      R"({"ares-launch-devmode":[{"exit":255,"stdout":")" + std::string(500, '.')
      + R"(","stderr":"ares-launch ERR! AbC123 Failed to launch com.palmdts.devmode\n"}]})");
  auto out = install("10.77.0.1");
  EXPECT_EQ(out.reply["ok"]["source"], "bundled") << out.reply;
  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(kinds().back(), "ares-launch") << "the app is launched all the same";

  const std::string detail = "ares-launch ERR! [REDACTED] Failed to launch com.palmdts.devmode";
  // The detail is masked first and then cut to its last 400 characters. The 64-character masked
  // stderr keeps 336 of the 500 dots in front of it.
  const std::string told = std::string(400 - detail.size(), '.') + detail;
  // A refused renewal still yields a single event, carrying "renewed" false and the cut detail.
  EXPECT_EQ(renewal_events(out), std::vector<Json>{Json({{"renewed", false}, {"detail", told}})});
  const Json remembered = bed.command("devmode_renewal", {{"ip", "10.77.0.1"}}).reply["ok"];
  // Only the failure fields are set. renewed_at stays null because no renewal succeeded for this
  // address.
  EXPECT_EQ(remembered["renewed_at"], nullptr);
  EXPECT_TRUE(remembered["failed_at"].is_string()) << remembered;
  EXPECT_EQ(remembered["failure"], told);
  // Neither the event nor the stored record contains the passphrase.
  EXPECT_EQ(test::read_file(bed.devmode_json()).find("AbC123"), std::string::npos);
}

TEST_F(LgInstallTest, RenewDevmodeRegistersFetchesTheKeyAndRenewsOnly) {
  tv_listens();
  test::LgTestbed::Outcome out;
  ns->run([&] {
    // The address with surrounding spaces is trimmed here too, as calls[0] shows.
    out = bed.command("renew_devmode", {{"ip", " 10.77.0.1 "}, {"passphrase", "AbC123"}});
  });
  ASSERT_TRUE(out.reply.contains("ok")) << out.reply;
  // The ok object holds only renewed_at.
  ASSERT_EQ(out.reply["ok"].size(), 1u) << out.reply;
  const std::string at = out.reply["ok"]["renewed_at"];
  // Unlike an install, renew_devmode prints no events at all, not even a devmode-renewal.
  EXPECT_TRUE(out.all_events.empty()) << "no install-progress, nothing else";
  EXPECT_EQ(kinds(),
            (std::vector<std::string>{"ares-setup-device", "ares-novacom", "ares-launch-devmode"}));
  const auto calls = bed.calls();
  EXPECT_EQ(calls[0]["args"][3], "host=10.77.0.1");
  EXPECT_EQ(calls[1]["stdin"], "AbC123\n");
  EXPECT_EQ(calls[2]["args"],
            Json::parse(R"(["--device","vedozo","com.palmdts.devmode","-p","{\"extend\":true}"])"));
  // The renewal runs in the session where ares-novacom put the key. Another HOME would leave the
  // tool without it.
  EXPECT_EQ(calls[2]["HOME"], calls[0]["HOME"]) << "in the session that holds the key";
  EXPECT_EQ(bed.command("devmode_renewal", {{"ip", "10.77.0.1"}}).reply["ok"]["renewed_at"], at);
  EXPECT_FALSE(std::filesystem::exists(bed.tv_json())) << "nothing was installed";
  EXPECT_EQ(bed.temporary_files(), std::vector<std::string>{}) << "no package was fetched";
}

TEST_F(LgInstallTest, RenewDevmodeFailures) {
  struct Case {
    std::string name, ip, passphrase, scenario, failure;
    std::vector<std::string> calls;
    // Only the television's own refusal is remembered. Address, passphrase, registration and key
    // failures leave no devmode.json.
    bool remembered;  // devmode.json says it was refused
  };
  const Case cases[] = {
      {"public address", "8.8.8.8", "AbC123", "{}", "E_BAD_IP", {}, false},
      {"short passphrase", "10.77.0.1", "AbC12", "{}", "E_BAD_PASSPHRASE", {}, false},
      {"registration fails",
       "10.77.0.1",
       "AbC123",
       R"({"ares-setup-device":[{"exit":255,"stderr":"broken"}]})",
       "E_RUNTIME|broken",
       {"ares-setup-device"},
       false},
      {"key fetch fails",
       "10.77.0.1",
       "AbC123",
       R"({"ares-novacom":[{"exit":255,"stderr":"Failed to get ssh private key"}]})",
       "E_PASSPHRASE|Failed to get ssh private key",
       {"ares-setup-device", "ares-novacom"},
       false},
      {"the key does not open with the passphrase",
       "10.77.0.1",
       "AbC123",
       R"({"ares-launch-devmode":[{"exit":255,"stderr":"Cannot parse privateKey: Bad passphrase? AbC123"}]})",
       "E_PASSPHRASE|Cannot parse privateKey: Bad passphrase? [REDACTED]",
       {"ares-setup-device", "ares-novacom", "ares-launch-devmode"},
       false},
      {"the television refuses",
       "10.77.0.1",
       "AbC123",
       R"({"ares-launch-devmode":[{"exit":255,"stderr":"Failed to launch AbC123\n"}]})",
       "E_LAUNCH|Failed to launch [REDACTED]",
       {"ares-setup-device", "ares-novacom", "ares-launch-devmode"},
       true},
  };
  tv_listens();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed before each case, so its existence afterwards belongs to this case
    // alone.
    std::filesystem::remove(bed.devmode_json());
    bed.scenario(c.scenario);
    bed.clear_calls();
    ns->run([&] {
      auto out = bed.command("renew_devmode", {{"ip", c.ip}, {"passphrase", c.passphrase}});
      EXPECT_EQ(out.reply["err"], c.failure);
      EXPECT_TRUE(out.all_events.empty());
    });
    EXPECT_EQ(kinds(), c.calls);
    EXPECT_EQ(std::filesystem::exists(bed.devmode_json()), c.remembered);
    if (c.remembered) {
      EXPECT_EQ(bed.command("devmode_renewal", {{"ip", c.ip}}).reply["ok"]["failure"],
                "Failed to launch [REDACTED]");
    }
  }
  // Nobody on 9922: refused at once, after the registration.
  tv.reset();
  bed.scenario("{}");
  bed.clear_calls();
  ns->run([&] {
    EXPECT_EQ(
        bed.command("renew_devmode", {{"ip", "10.77.0.1"}, {"passphrase", "AbC123"}}).reply["err"],
        "E_CONNECT|puerto 9922: Connection refused (os error 111)");
  });
  // The probe comes after registration and before the key fetch, so only ares-setup-device ran.
  EXPECT_EQ(kinds(), std::vector<std::string>{"ares-setup-device"});
}

TEST_F(LgInstallTest, PortProbeFailures) {
  // Nobody listens on 9922: refused at once.
  auto refused = install("10.77.0.1");
  EXPECT_EQ(refused.reply["err"], "E_CONNECT|puerto 9922: Connection refused (os error 111)");
  // A refused probe ends the install in Authorizing.
  EXPECT_EQ(refused.events, stages_up_to("Authorizing"));
  EXPECT_EQ(kinds(), std::vector<std::string>{"ares-setup-device"});

  // Nothing ever answers: the 6-second limit.
  const auto start = std::chrono::steady_clock::now();
  // The silent address accepts no connection and sends no refusal, so only the probe's own
  // 6-second limit ends the wait.
  auto silent = install(NetNamespace::silent_address);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(silent.reply["err"], "E_CONNECT|puerto 9922: sin respuesta (6 s)");
  // took is at least the full limit, proving the probe waited rather than failing early.
  EXPECT_GE(took, std::chrono::seconds(6));
  // calls() was not cleared, so back() is the second install's registration, which names the
  // silent address.
  EXPECT_EQ(bed.calls().back()["args"][3], "host=10.77.0.98");
}

TEST_F(LgInstallTest, ChildrenOfTheToolsDoNotOutliveTheInstall) {
  tv_listens();
  // ares-setup-device and ares-launch both exit 0 but leave a sleeping child behind. Those
  // children must still be gone by the end.
  bed.scenario(R"({"ares-setup-device":[{"exit":0,"stdout":"ok","spawnSleeper":true}],
                   "ares-launch":[{"exit":0,"stdout":"ok","spawnSleeper":true}]})");
  const auto out = install("10.77.0.1");
  EXPECT_TRUE(out.reply.contains("ok"));
  // TearDown checks that no process is left.
}

// Ended from outside mid-install, the program takes its normal way out: its tools are ended and
// the session folder (the television's key, the passphrase) and the temporary package removed.
TEST_F(LgInstallTest, ASigtermMidInstallEndsTheToolsAndRemovesTheFiles) {
  const auto headless = install_that_hangs(true);
  // One session folder and one package exist while ares-install hangs.
  EXPECT_EQ(bed.session_folders().size(), 1u);
  EXPECT_EQ(bed.temporary_files().size(), 1u);

  headless->signal(SIGTERM);
  const auto status = headless->wait(30s);
  ASSERT_TRUE(status) << "it ends within seconds";
  // The exit status must show death by SIGTERM itself, and the folder and package must already be
  // gone when wait returns.
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_EQ(bed.session_folders(), std::vector<std::string>{}) << "removed before it ended";
  EXPECT_EQ(bed.temporary_files(), std::vector<std::string>{});
  // TearDown: and no process left.
}

// Killed outright, no destructor runs: the tool guard ends the tools, and the next start removes
// what was left.
TEST_F(LgInstallTest, AfterASigkillTheToolsEndAndTheNextStartRemovesTheFiles) {
  const auto headless = install_that_hangs(true);

  headless->signal(SIGKILL);
  // After SIGKILL the program's own cleanup cannot run. The checks below separate what the tool
  // guard still achieves from what is left to the next start.
  ASSERT_TRUE(headless->wait(30s));
  EXPECT_EQ(bed.leftover_processes(), std::vector<std::string>{}) << "within seconds";
  ASSERT_EQ(bed.session_folders().size(), 1u) << "the kill left the session";
  ASSERT_EQ(bed.temporary_files().size(), 1u) << "and the package";

  // A start with no install removes the dead instance's session folder and package.
  const auto next = bed.start_only();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(bed.session_folders(), std::vector<std::string>{});
  EXPECT_EQ(bed.temporary_files(), std::vector<std::string>{});
}

// What a live instance uses is locked: another instance's start leaves it alone.
TEST_F(LgInstallTest, AStartLeavesALiveInstancesFilesAlone) {
  // Here ares-install spawns no child, and the instance is left running while another one starts.
  const auto running = install_that_hangs(false);
  const auto session = bed.session_folders();
  const auto package = bed.temporary_files();
  ASSERT_EQ(session.size(), 1u);
  ASSERT_EQ(package.size(), 1u);

  // The other instance's start must not remove files that the live instance still uses.
  const auto other = bed.start_only();
  EXPECT_EQ(other.exit_code, 0) << other.err;
  EXPECT_EQ(bed.session_folders(), session);
  EXPECT_EQ(bed.temporary_files(), package);
  // The key in the live session survives: .ssh/vedozo_webos inside the session folder.
  EXPECT_TRUE(std::filesystem::exists(bed.sessions() / session[0] / ".ssh/vedozo_webos"));

  // The live instance is ended so that TearDown finds no folder, package or process.
  running->signal(SIGTERM);
  EXPECT_TRUE(running->wait(30s));
}

}  // namespace
}  // namespace zelq
