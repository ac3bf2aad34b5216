// start_install end to end with LG's real webOS command-line tools (the shipped resource folder
// of this build) against a simulated LG television, through zelq-headless in a network namespace.
#include <gtest/gtest.h>

#include "infra/os/paths.hpp"
#include "support/headless.hpp"
#include "support/lg_tv.hpp"
#include "support/netns.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using json::Json;

const std::vector<std::string> all_stages = {"Downloading", "Validating", "Authorizing",
                                             "Installing",  "Launching",  "Completed"};

class RealLgCliTest : public ::testing::Test {
 protected:
  static constexpr const char* passphrase = "A1B2C3";

  void SetUp() override {
    if (!test::NetNamespace::available()) GTEST_SKIP() << "needs root for a network namespace";
    ns = std::make_unique<test::NetNamespace>();
    tv = std::make_unique<test::LgTv>(*ns, passphrase);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "tmp");
  }

  void TearDown() override {
    if (!ns) return;
    const fs::path sessions = dir / "home/.local/share/ZELQ TV INSTALL/Sessions";
    EXPECT_TRUE(!fs::exists(sessions) || fs::is_empty(sessions)) << "a session folder was left";
    // This user's own folder in tmp, where the package went, may stay: empty.
    const fs::path own = dir / "tmp" / paths::private_temp_name();
    for (const auto& entry : fs::directory_iterator(dir / "tmp"))
      EXPECT_EQ(entry.path(), own) << "a temporary file was left";
    EXPECT_TRUE(!fs::exists(own) || fs::is_empty(own)) << "a temporary file was left";
    EXPECT_EQ(test::processes_left_behind(dir.path().string()), std::vector<std::string>{});
  }

  test::HeadlessOutcome install(const std::string& pass) {
    test::HeadlessOutcome out;
    ns->run([&] {
      out = test::run_headless(
          "start_install", {{"ip", test::LgTv::address}, {"passphrase", pass}},
          {"--resources", ZELQ_RESOURCES_DIR},
          {{"HOME", (dir / "home").string()}, {"TMPDIR", (dir / "tmp").string()}});
    });
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out;
  }

  std::string failure(const test::HeadlessOutcome& out) const {
    return out.reply.contains("err") ? out.reply["err"].get<std::string>() : out.reply.dump();
  }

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
  EXPECT_TRUE(failure(out).starts_with("E_PASSPHRASE|")) << failure(out);
  EXPECT_NE(failure(out).find("Bad passphrase"), std::string::npos) << failure(out);
  EXPECT_EQ(failure(out).find("Z9Y8X7"), std::string::npos) << "the passphrase never shows";
  EXPECT_TRUE(tv->installed().empty());
}

TEST_F(RealLgCliTest, TheKeyServerSwitchedOffIsAPassphraseFailure) {
  tv->key_server_off();
  const auto out = install(passphrase);
  EXPECT_TRUE(failure(out).starts_with("E_PASSPHRASE|")) << failure(out);
  EXPECT_EQ(out.events, (std::vector<std::string>{"Downloading", "Validating", "Authorizing"}));
}

TEST_F(RealLgCliTest, AnInstallThatFailsOnceIsRetried) {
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
  EXPECT_EQ(out.events.back(), "Installing");
}

TEST_F(RealLgCliTest, ALaunchThatFailsIsALaunchFailure) {
  tv->fault("launch-fail");
  const auto out = install(passphrase);
  EXPECT_TRUE(failure(out).starts_with("E_LAUNCH|")) << failure(out);
  EXPECT_EQ(out.events.back(), "Launching");
  EXPECT_EQ(tv->installed(), std::vector<std::string>{"com.zelq.iptvplayer"});
}

}  // namespace
}  // namespace zelq
