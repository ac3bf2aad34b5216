// LG's real webOS command-line tools (the shipped resource folder of this build) against a
// simulated LG television, through zelq-headless in a network namespace: start_install, and the
// Developer Mode renewal (renew_devmode, devmode_renewal).
#include <functional>

#include <gtest/gtest.h>

#include "infra/os/paths.hpp"
#include "support/headless.hpp"
#include "support/lg_tv.hpp"
#include "support/netns.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using json::Json;

// The install-progress stages of a full success, in order. Failing tests compare the last event
// against one of these to show where the install stopped.
const std::vector<std::string> all_stages = {"Downloading", "Validating", "Authorizing",
                                             "Installing",  "Launching",  "Completed"};

// Each test gets its own network namespace, its own simulated television that accepts
// `passphrase`, and a temporary folder whose home and tmp folders serve as HOME and TMPDIR for
// every command.
class RealLgCliTest : public ::testing::Test {
 protected:
  static constexpr const char* passphrase = "A1B2C3";

  void SetUp() override {
    // When the test is skipped, ns stays null, and TearDown uses that to skip its checks.
    if (!test::NetNamespace::available()) GTEST_SKIP() << "needs root for a network namespace";
    ns = std::make_unique<test::NetNamespace>();
    tv = std::make_unique<test::LgTv>(*ns, passphrase);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "tmp");
  }

  void TearDown() override {
    if (!ns) return;
    // After every test: no session folder is left, tmp holds nothing but this user's private
    // folder (empty if present), and no process started below dir is still running.
    const fs::path sessions = dir / "home/.local/share/ZELQ TV INSTALL/Sessions";
    EXPECT_TRUE(!fs::exists(sessions) || fs::is_empty(sessions)) << "a session folder was left";
    // This user's own folder in tmp, where the package went, may stay: empty.
    const fs::path own = dir / "tmp" / paths::private_temp_name();
    // Any entry of tmp other than the private folder fails here.
    for (const auto& entry : fs::directory_iterator(dir / "tmp"))
      EXPECT_EQ(entry.path(), own) << "a temporary file was left";
    EXPECT_TRUE(!fs::exists(own) || fs::is_empty(own)) << "a temporary file was left";
    EXPECT_EQ(test::processes_left_behind(dir.path().string()), std::vector<std::string>{});
  }

  // One command through a zelq-headless of its own: nothing carries over from one to the next
  // but the files the program keeps.
  test::HeadlessOutcome command(const std::string& cmd, const Json& args) {
    test::HeadlessOutcome out;
    // The command runs inside the namespace so it can reach the television at its fixed address.
    ns->run([&] {
      out = test::run_headless(
          cmd, args, {"--resources", ZELQ_RESOURCES_DIR},
          {{"HOME", (dir / "home").string()}, {"TMPDIR", (dir / "tmp").string()}});
    });
    // A refused command still exits 0; its failure travels in the reply's "err". That is why every
    // command, failing ones included, is expected to exit 0.
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out;
  }

  test::HeadlessOutcome install(const std::string& pass) {
    return command("start_install", {{"ip", test::LgTv::address}, {"passphrase", pass}});
  }

  test::HeadlessOutcome renew(const std::string& pass) {
    return command("renew_devmode", {{"ip", test::LgTv::address}, {"passphrase", pass}});
  }

  // What the program remembers of the television's Developer Mode renewals.
  Json renewal_memory() {
    // Only reads what the program remembers: renewed_at, failed_at and failure, each null when
    // unknown.
    const auto out = command("devmode_renewal", {{"ip", test::LgTv::address}});
    EXPECT_TRUE(out.reply.contains("ok")) << out.reply;
    return out.reply["ok"];
  }

  fs::path data_file(const char* name) const {
    return dir / "home/.local/share/ZELQ TV INSTALL" / name;
  }

  std::string failure(const test::HeadlessOutcome& out) const {
    // Without an "err", the whole reply is dumped, so an assertion message shows what came back
    // instead.
    return out.reply.contains("err") ? out.reply["err"].get<std::string>() : out.reply.dump();
  }

  // Members are destroyed in reverse order: tv first, then ns, both before dir.
  test::TempDir dir;
  std::unique_ptr<test::NetNamespace> ns;
  std::unique_ptr<test::LgTv> tv;
};

TEST_F(RealLgCliTest, InstallsAndLaunchesTheShippedApplication) {
  const auto out = install(passphrase);
  ASSERT_TRUE(out.reply.contains("ok")) << out.reply.dump();
  EXPECT_EQ(out.reply["ok"], Json::parse(R"({"version":"incluida","source":"bundled"})"));
  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(tv->installed(), std::vector<std::string>{"com.zelq.iptvplayer"});
  EXPECT_EQ(tv->launched(), std::vector<std::string>{"com.zelq.iptvplayer"});
}

TEST_F(RealLgCliTest, AWrongPassphraseIsAPassphraseFailure) {
  const auto out = install("Z9Y8X7");
  // Failures read "CODE|detail", so the code is checked as a prefix and the tool's words anywhere
  // after it.
  EXPECT_TRUE(failure(out).starts_with("E_PASSPHRASE|")) << failure(out);
  EXPECT_NE(failure(out).find("Bad passphrase"), std::string::npos) << failure(out);
  // The wrong passphrase must not be echoed in the failure text.
  EXPECT_EQ(failure(out).find("Z9Y8X7"), std::string::npos) << "the passphrase never shows";
  EXPECT_TRUE(tv->installed().empty());
}

TEST_F(RealLgCliTest, TheKeyServerSwitchedOffIsAPassphraseFailure) {
  tv->key_server_off();
  const auto out = install(passphrase);
  EXPECT_TRUE(failure(out).starts_with("E_PASSPHRASE|")) << failure(out);
  // The events stop at Authorizing, the stage that needs the key.
  EXPECT_EQ(out.events, (std::vector<std::string>{"Downloading", "Validating", "Authorizing"}));
}

TEST_F(RealLgCliTest, AnInstallThatFailsOnceIsRetried) {
  // Installing fails on the first attempt only. The command still succeeds, and the stages list
  // shows no extra entries.
  tv->fault("install-fail-once");
  const auto out = install(passphrase);
  EXPECT_TRUE(out.reply.contains("ok")) << failure(out);
  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(tv->installed(), std::vector<std::string>{"com.zelq.iptvplayer"});
}

TEST_F(RealLgCliTest, AnInstallThatAlwaysFailsIsAnInstallFailure) {
  tv->fault("install-fail");
  const auto out = install(passphrase);
  EXPECT_TRUE(failure(out).starts_with("E_INSTALL|")) << failure(out);
  // The last stage reached shows where the install stopped.
  EXPECT_EQ(out.events.back(), "Installing");
}

TEST_F(RealLgCliTest, ALaunchThatFailsIsALaunchFailure) {
  tv->fault("launch-fail");
  const auto out = install(passphrase);
  EXPECT_TRUE(failure(out).starts_with("E_LAUNCH|")) << failure(out);
  EXPECT_EQ(out.events.back(), "Launching");
  // The application stays installed even though it could not be launched.
  EXPECT_EQ(tv->installed(), std::vector<std::string>{"com.zelq.iptvplayer"});
}

// The devmode-renewal events of `out`.
std::vector<Json> renewal_events(const test::HeadlessOutcome& out) {
  // Only all_events carries the renewal payloads; `events` holds just the stage names.
  std::vector<Json> payloads;
  for (const Json& e : out.all_events)
    if (e["event"] == "devmode-renewal") payloads.push_back(e["payload"]);
  return payloads;
}

// What the simulated television records for an "Extend" of its Developer Mode app.
const Json extended =
    Json::parse(R"({"params":{"extend":true,"displayAffinity":0},"extended":true})");
// Matches `extended` except for "extended":false.
const Json refused =
    Json::parse(R"({"params":{"extend":true,"displayAffinity":0},"extended":false})");
// What devmode_renewal replies when nothing has been recorded for the television.
const Json nothing_known = Json::parse(R"({"renewed_at":null,"failed_at":null,"failure":null})");

TEST_F(RealLgCliTest, AnInstallRenewsDeveloperModeAndRemembersIt) {
  auto out = install(passphrase);
  ASSERT_TRUE(out.reply.contains("ok")) << out.reply.dump();
  EXPECT_EQ(tv->devmode_extensions(), std::vector<Json>{extended});
  const auto events = renewal_events(out);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["renewed"], true) << events[0];
  // The instant from the event must be exactly the one remembered.
  const std::string at = events[0]["at"];
  EXPECT_EQ(renewal_memory(),
            Json({{"renewed_at", at}, {"failed_at", nullptr}, {"failure", nullptr}}));
  const Json tv_json = Json::parse(test::read_file(data_file("tv.json")));
  // tv.json is written by an install and records this television's address.
  EXPECT_EQ(tv_json,
            Json::parse(R"({"ip":"10.77.0.2","installed_version":"incluida","brand":"lg"})"));
}

// A refused renewal does not fail the install. It is remembered with renewed_at null and the
// event's detail as the failure.
TEST_F(RealLgCliTest, ARefusedRenewalStillInstallsAndIsRememberedAsFailed) {
  tv->fault("extend-fail");
  auto out = install(passphrase);
  ASSERT_TRUE(out.reply.contains("ok")) << out.reply.dump();
  EXPECT_EQ(out.events, all_stages);
  EXPECT_EQ(tv->installed(), std::vector<std::string>{"com.zelq.iptvplayer"});
  EXPECT_EQ(tv->launched(), std::vector<std::string>{"com.zelq.iptvplayer"});
  EXPECT_EQ(tv->devmode_extensions(), std::vector<Json>{refused});

  const auto events = renewal_events(out);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["renewed"], false) << events[0];
  const std::string detail = events[0]["detail"];
  EXPECT_NE(detail.find("Failed to launch com.palmdts.devmode"), std::string::npos) << detail;
  const Json memory = renewal_memory();
  EXPECT_EQ(memory["renewed_at"], nullptr);
  EXPECT_TRUE(memory["failed_at"].is_string()) << memory;
  EXPECT_EQ(memory["failure"], detail);
}

TEST_F(RealLgCliTest, RenewDevmodeRenewsWithoutInstalling) {
  auto first = renew(passphrase);
  ASSERT_TRUE(first.reply.contains("ok")) << first.reply.dump();
  const std::string at = first.reply["ok"]["renewed_at"];
  // renew_devmode emits no install-progress events at all.
  EXPECT_TRUE(first.all_events.empty()) << "no install-progress";
  EXPECT_TRUE(tv->installed().empty());
  EXPECT_TRUE(tv->launched().empty());
  EXPECT_EQ(tv->devmode_extensions(), std::vector<Json>{extended});
  EXPECT_EQ(renewal_memory(),
            Json({{"renewed_at", at}, {"failed_at", nullptr}, {"failure", nullptr}}));
  // Only an install writes tv.json.
  EXPECT_FALSE(fs::exists(data_file("tv.json"))) << "nothing was installed";

  // Refused: E_LAUNCH with the tool's words; the last success stays known beside the refusal.
  tv->fault("extend-fail");
  auto refusal = renew(passphrase);
  const std::string failed = failure(refusal);
  EXPECT_TRUE(failed.starts_with("E_LAUNCH|")) << failed;
  EXPECT_NE(failed.find("Failed to launch com.palmdts.devmode"), std::string::npos) << failed;
  Json memory = renewal_memory();
  EXPECT_EQ(memory["renewed_at"], at);
  EXPECT_TRUE(memory["failed_at"].is_string()) << memory;
  // The reply carries the "E_LAUNCH|" code, but the remembered failure is only the words after it.
  EXPECT_EQ("E_LAUNCH|" + memory["failure"].get<std::string>(), failed);

  // Accepted again: the refusal is forgotten.
  fs::remove(tv->state() / "faults/extend-fail");
  auto again = renew(passphrase);
  ASSERT_TRUE(again.reply.contains("ok")) << again.reply.dump();
  memory = renewal_memory();
  EXPECT_EQ(memory["renewed_at"], again.reply["ok"]["renewed_at"]);
  EXPECT_EQ(memory["failed_at"], nullptr);
  EXPECT_EQ(memory["failure"], nullptr);
  // The television recorded all three Extend attempts, in order.
  EXPECT_EQ(tv->devmode_extensions(), (std::vector<Json>{extended, refused, extended}));
}

TEST_F(RealLgCliTest, RenewDevmodeOnATelevisionNotReadyFailsAsAnInstallWould) {
  struct Case {
    std::string name;
    std::function<void()> set;
    std::string pass, code, words;
  };
  const Case cases[] = {
      {"a wrong passphrase", [] {}, "Z9Y8X7", "E_PASSPHRASE|", "Bad passphrase"},
      {"Key Server off", [&] { tv->key_server_off(); }, passphrase, "E_PASSPHRASE|",
       "Failed to get ssh private key"},
      // Last: the switch stays.
      {"Developer Mode off", [&] { tv->devmode_off(); }, passphrase, "E_CONNECT|",
       "puerto 9922: Connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case's set does nothing; only its wrong passphrase differs.
    c.set();
    auto out = renew(c.pass);
    EXPECT_TRUE(failure(out).starts_with(c.code)) << failure(out);
    EXPECT_NE(failure(out).find(c.words), std::string::npos) << failure(out);
    EXPECT_EQ(failure(out).find(c.pass), std::string::npos) << "the passphrase never shows";
    // None of these failures gets far enough to emit an event.
    EXPECT_TRUE(out.all_events.empty());
  }
  // No case reached the Extend step, so no renewal and no refusal was recorded in devmode.json.
  EXPECT_TRUE(tv->devmode_extensions().empty()) << "the television was never asked";
  EXPECT_FALSE(fs::exists(data_file("devmode.json"))) << "nothing was renewed or refused";
}

TEST_F(RealLgCliTest, ADamagedRenewalFileIsNothingKnownAndIsWrittenAnew) {
  fs::create_directories(data_file("devmode.json").parent_path());
  // The JSON is cut off mid-value, so the file does not parse.
  test::write_file(data_file("devmode.json"), R"({"10.77.0.2":{"renewed_at":"2026-12-)");
  EXPECT_EQ(renewal_memory(), nothing_known);
  auto out = install(passphrase);
  ASSERT_TRUE(out.reply.contains("ok")) << out.reply.dump();
  const Json memory = renewal_memory();
  EXPECT_TRUE(memory["renewed_at"].is_string()) << memory;
  // The file is rewritten as whole JSON keyed by the television's address, with the same
  // renewed_at as devmode_renewal reports.
  EXPECT_EQ(Json::parse(test::read_file(data_file("devmode.json")))["10.77.0.2"]["renewed_at"],
            memory["renewed_at"]);
}

}  // namespace
}  // namespace zelq
