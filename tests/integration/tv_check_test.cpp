// check_tv and support_details through zelq-headless, inside a network namespace of the test's
// own: the simulated LG television (sshd, key server, its own ports) and the simulated Samsung one
// (/api/v2/, the debug port) with each of their switches, an address where nothing answers, and
// failed installs whose tools printed secrets.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "support/headless.hpp"
#include "support/lg_testbed.hpp"
#include "support/lg_tv.hpp"
#include "support/netns.hpp"
#include "support/samsung_tv.hpp"

namespace zelq {
namespace {

using json::Json;
using test::NetNamespace;

// id -> status, in the answer's order.
std::vector<std::pair<std::string, std::string>> statuses(const Json& answer) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Json& check : answer["checks"]) out.emplace_back(check["id"], check["status"]);
  return out;
}

const Json* finding(const Json& answer, const std::string& id) {
  for (const Json& check : answer["checks"])
    if (check["id"] == id) return &check;
  return nullptr;
}

class TvCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NetNamespace::available()) GTEST_SKIP() << "needs root for a network namespace";
    ns = std::make_unique<NetNamespace>();
  }

  // One check_tv through zelq-headless inside the namespace; its reply line.
  Json check(const std::string& brand, const std::string& ip) {
    test::HeadlessOutcome out;
    ns->run([&] {
      out = test::run_headless("check_tv", {{"brand", brand}, {"ip", ip}},
                               {"--resources", bed.resources().string()}, bed.environment());
    });
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out.reply;
  }

  test::LgTestbed bed;  // a resource folder, HOME and TMPDIR of the test's own
  std::unique_ptr<NetNamespace> ns;
  std::unique_ptr<test::TcpListener> listener;  // an LG developer port that accepts
};

using Statuses = std::vector<std::pair<std::string, std::string>>;

TEST_F(TvCheckTest, EveryFindingOfTheLgTelevision) {
  test::LgTv tv(*ns, "A1B2C3");
  struct Case {
    const char* name;
    std::function<void()> set;
    std::string ip;
    Statuses expected;
  };
  const std::vector<Case> cases = {
      {"everything on",
       [] {},
       test::LgTv::address,
       {{"tv_reachable", "passed"}, {"developer_mode", "passed"}, {"key_server", "passed"}}},
      {"Key Server off",
       [&] { tv.key_server_off(); },
       test::LgTv::address,
       {{"tv_reachable", "passed"}, {"developer_mode", "passed"}, {"key_server", "failed"}}},
      {"Developer Mode off",
       [&] { tv.fault("devmode-off"); },
       test::LgTv::address,
       {{"tv_reachable", "passed"}, {"developer_mode", "failed"}, {"key_server", "failed"}}},
      // A refusal is an answer: something is on at that address, with Developer Mode closed.
      {"on, every port refused",
       [] {},
       NetNamespace::address,
       {{"tv_reachable", "passed"}, {"developer_mode", "failed"}, {"key_server", "failed"}}},
      {"asleep",
       [] {},
       NetNamespace::silent_address,
       {{"tv_reachable", "failed"}, {"developer_mode", "unknown"}, {"key_server", "unknown"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    const Json reply = check("lg", c.ip);
    ASSERT_TRUE(reply.contains("ok")) << reply;
    EXPECT_EQ(reply["ok"]["brand"], "lg");
    EXPECT_EQ(reply["ok"]["ip"], c.ip);
    EXPECT_EQ(statuses(reply["ok"]), c.expected) << reply;
    for (const Json& f : reply["ok"]["checks"]) EXPECT_FALSE(f.contains("data")) << f;
  }
  // The key server was asked whether it answers, never for the key.
  for (const std::string& line : test::lines_of(test::read_file(tv.state() / "keyserver.log")))
    EXPECT_EQ(line.rfind("HEAD ", 0), 0u) << line;
}

TEST_F(TvCheckTest, EveryFindingOfTheSamsungTelevision) {
  test::SamsungTv tv(*ns, NetNamespace::address);
  struct Case {
    const char* name;
    std::function<void()> set;
    std::string ip;
    Statuses expected;
    std::string mode_detail = {};  // what developer_mode's detail says, where it matters
  };
  const Statuses on = {{"tv_reachable", "passed"},
                       {"developer_mode", "passed"},
                       {"developer_ip", "passed"},
                       {"debug_port", "passed"}};
  const Statuses no_document = {{"tv_reachable", "passed"},
                                {"developer_mode", "unknown"},
                                {"developer_ip", "unknown"},
                                {"debug_port", "passed"}};
  const auto clear = [&] {
    std::filesystem::remove_all(tv.state() / "faults");
    std::filesystem::create_directory(tv.state() / "faults");
  };
  const std::vector<Case> cases = {
      {"everything on", [] {}, test::SamsungTv::address, on},
      {"developer mode off",
       [&] { tv.fault("developer-mode-off"); },
       test::SamsungTv::address,
       {{"tv_reachable", "passed"},
        {"developer_mode", "failed"},
        {"developer_ip", "unknown"},
        {"debug_port", "failed"}}},
      {"another computer's address",
       [&] { tv.fault("other-computer"); },
       test::SamsungTv::address,
       {{"tv_reachable", "passed"},
        {"developer_mode", "passed"},
        {"developer_ip", "failed"},
        {"debug_port", "passed"}}},
      {"debug port closed",
       [&] { tv.fault("debug-port-closed"); },
       test::SamsungTv::address,
       {{"tv_reachable", "passed"},
        {"developer_mode", "passed"},
        {"developer_ip", "passed"},
        {"debug_port", "failed"}}},
      {"/api/v2/ silent", [&] { tv.fault("api-silent"); }, test::SamsungTv::address, no_document,
       "/api/v2/: sin respuesta completa"},
      // Read no further than a description can be long.
      {"/api/v2/ endless", [&] { tv.fault("api-endless"); }, test::SamsungTv::address, no_document,
       "/api/v2/: respuesta demasiado larga"},
      {"/api/v2/ malformed", [&] { tv.fault("api-body", R"({"device":{"developerMode":"1",)"); },
       test::SamsungTv::address, no_document},
      {"/api/v2/ not a description", [&] { tv.fault("api-body", R"([1,2,3])"); },
       test::SamsungTv::address, no_document},
      {"asleep",
       [] {},
       NetNamespace::silent_address,
       {{"tv_reachable", "failed"},
        {"developer_mode", "unknown"},
        {"developer_ip", "unknown"},
        {"debug_port", "unknown"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    c.set();
    const Json reply = check("samsung", c.ip);
    ASSERT_TRUE(reply.contains("ok")) << reply;
    EXPECT_EQ(reply["ok"]["brand"], "samsung");
    EXPECT_EQ(statuses(reply["ok"]), c.expected) << reply;
    if (!c.mode_detail.empty()) {
      EXPECT_EQ((*finding(reply["ok"], "developer_mode"))["detail"], c.mode_detail) << reply;
    }
    const Json* ip = finding(reply["ok"], "developer_ip");
    ASSERT_NE(ip, nullptr);
    if ((*ip)["status"] == "unknown") {
      EXPECT_FALSE(ip->contains("data")) << *ip;
      continue;
    }
    // Both addresses, for the sentence that says how to set it.
    const Json& data = (*ip)["data"];
    EXPECT_EQ(data["developer_ip"], std::string(c.name) == "another computer's address"
                                        ? "10.77.0.50"
                                        : NetNamespace::address)
        << data;
    const auto locals = data["local_addresses"].get<std::vector<std::string>>();
    EXPECT_NE(std::ranges::find(locals, NetNamespace::address), locals.end()) << data;
    EXPECT_NE(std::ranges::find(locals, NetNamespace::other_address), locals.end()) << data;
    EXPECT_EQ(std::ranges::find(locals, "10.77.0.50"), locals.end()) << data;
    // Here the television lives on this host too; its address is still not this computer's.
    EXPECT_EQ(std::ranges::find(locals, test::SamsungTv::address), locals.end()) << data;
  }
}

TEST_F(TvCheckTest, OnlyAPrivateAddressOfAKnownBrandIsChecked) {
  struct Case {
    Json args;
    Json err;
  };
  const std::vector<Case> cases = {
      {{{"brand", "lg"}, {"ip", "8.8.8.8"}}, "E_BAD_IP"},
      {{{"brand", "samsung"}, {"ip", "10.77.0.300"}}, "E_BAD_IP"},
      {{{"brand", "samsung"}, {"ip", ""}}, "E_BAD_IP"},
      {{{"brand", "sony"}, {"ip", "10.77.0.3"}},
       "invalid args `brand` for command `check_tv`: expected \"lg\" or \"samsung\""},
      {{{"ip", "10.77.0.3"}},
       "invalid args `brand` for command `check_tv`: missing required key brand"},
      {{{"brand", "lg"}, {"ip", 7}}, "invalid args `ip` for command `check_tv`: expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    test::HeadlessOutcome out;
    ns->run([&] { out = test::run_headless("check_tv", c.args, {}, bed.environment()); });
    EXPECT_EQ(out.reply["err"], c.err) << out.reply;
  }
}

// A private key as ssh-keygen writes it (encrypted with the passphrase), long enough that the end
// of the tool's output kept with a failure starts inside it.
const std::string key_lines =
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "Proc-Type: 4,ENCRYPTED\n"
    "DEK-Info: AES-128-CBC,3F0D4C1B8E2A7F6051C9B3D2E4A6F801\n\n"
    "MIIEpAIBAAKCAQEAu1SU1LfVLPHCozMxH2Mo4lgOEePzNm0tRgeLezV6ffAt0gun\n"
    "VTLw7onLRnrq0/IzW7yWR7QkrmBL7jTKEn5u+qKhbwKfBstIs+bMY2Zkp18gnTxK\n"
    "LxoS2tFczGkPLPgizskuemMghRniWaoLcyehkd3qqGElvW/VDL5AaWTg0nLVkjRo\n"
    "9z+40RQzuVaE8AkAFmxZzow3x+VJYKdjykkJ0iT9wCS0DRTXu269V264Vf/3jvre\n"
    "dZ0WZ1J8lWqDbHbtTAoXBn2q7SGQ4c9VdCbRqZVGcqqq2wqBJ4rYxnbNNVSc0jYv\n"
    "CvFxS5b1xTxUoYy7cBzh3Ac6NL3D8hlaS0P8dtXvqTgcO5CtUJr4OE2ad4rmpRgw\n"
    "-----END RSA PRIVATE KEY-----\n";
const std::string key_body_line =
    "MIIEpAIBAAKCAQEAu1SU1LfVLPHCozMxH2Mo4lgOEePzNm0tRgeLezV6ffAt0gun";
const std::string key_tail_line =
    "CvFxS5b1xTxUoYy7cBzh3Ac6NL3D8hlaS0P8dtXvqTgcO5CtUJr4OE2ad4rmpRgw";

std::string details(test::HeadlessSession& session) {
  const Json reply = session.call("support_details", Json::object());
  EXPECT_TRUE(reply.contains("ok")) << reply;
  return reply.contains("ok") ? reply["ok"]["text"].get<std::string>() : std::string();
}

TEST_F(TvCheckTest, DetailsOfAFailedLgInstallHoldNeitherThePassphraseNorTheKey) {
  ns->run([&] { listener = std::make_unique<test::TcpListener>(NetNamespace::address, 9922); });
  // The key fetch fails after the question, printing back the passphrase it read and the key.
  Json step = {{"exit", 255},
               {"ask", true},
               {"stderr", "passphrase {stdin} rejected\n" + key_lines
                              + "Failed to get ssh private key (AbC123)\n"}};
  bed.scenario(Json{{"ares-novacom", Json::array({step})}}.dump());
  std::unique_ptr<test::HeadlessSession> session;
  ns->run([&] {
    session = std::make_unique<test::HeadlessSession>(
        std::vector<std::string>{"--resources", bed.resources().string()}, bed.environment(),
        bed.tmp().parent_path() / "session.out");
  });

  const std::string before = details(*session);
  EXPECT_EQ(before.rfind("ZELQ TV INSTALL ", 0), 0u) << before;
  EXPECT_NE(before.find("Sistema: Linux "), std::string::npos) << before;
  EXPECT_EQ(before.find("Fallo:"), std::string::npos) << before;

  const Json checked = session->call("check_tv", {{"brand", "lg"}, {"ip", "10.77.0.1"}});
  ASSERT_TRUE(checked.contains("ok")) << checked;
  const Json installed =
      session->call("start_install", {{"ip", " 10.77.0.1 "}, {"passphrase", "AbC123"}});
  ASSERT_TRUE(installed.contains("err")) << installed;
  ASSERT_EQ(installed["err"].get<std::string>().rfind("E_PASSPHRASE|", 0), 0u) << installed;
  EXPECT_NE(installed["err"].get<std::string>().find(key_tail_line), std::string::npos)
      << "the install's own failure is redacted as before, and keeps the tool's text";

  const std::string text = details(*session);
  EXPECT_NE(text.find("Marca: lg\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Televisor: 10.77.0.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Fallo: E_PASSPHRASE\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Etapas: Downloading, Validating, Authorizing\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Failed to get ssh private key ([REDACTED])"), std::string::npos) << text;
  EXPECT_NE(text.find("  tv_reachable: passed"), std::string::npos) << text;
  EXPECT_NE(text.find("  developer_mode: failed"), std::string::npos) << text;
  EXPECT_EQ(text.find("AbC123"), std::string::npos) << text;
  EXPECT_EQ(text.find(key_tail_line), std::string::npos) << text;
  EXPECT_EQ(text.find(key_body_line), std::string::npos) << text;
  EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos) << text;
  EXPECT_EQ(text.find("3F0D4C1B8E2A7F6051C9B3D2E4A6F801"), std::string::npos) << text;
}

TEST_F(TvCheckTest, DetailsOfAFailedSamsungInstallHoldNoKey) {
  test::SamsungTv tv(*ns, NetNamespace::address);
  tv.fault("debug-port-closed");
  const auto resources = bed.resources() / "samsung";
  std::filesystem::create_directories(resources);
  std::filesystem::copy_file(
      std::filesystem::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
      resources / "apps2samsung-cli-x64");
  test::write_file(resources / "VADIZIVUZadado.wgt", "shipped wgt");
  const auto scenario = bed.tmp().parent_path() / "samsung-scenario.json";
  Json lines = Json::array({Json{{"err", "Installing on TV"}}});
  for (const std::string& line : test::lines_of(key_lines)) lines.push_back({{"err", line}});
  // The failure keeps the tool's last error line: here it quotes the key.
  lines.push_back({{"err", "error: install failed, author key " + key_body_line}});
  test::write_file(scenario,
                   Json{{"install", Json::array({{{"lines", lines}, {"exit", 1}}})}}.dump());
  test::EnvList env = bed.environment();
  env.emplace_back("FAKE_SAMSUNG_SCENARIO", scenario.string());
  std::unique_ptr<test::HeadlessSession> session;
  ns->run([&] {
    session = std::make_unique<test::HeadlessSession>(
        std::vector<std::string>{"--resources", bed.resources().string()}, env,
        bed.tmp().parent_path() / "session.out");
  });

  ASSERT_TRUE(session->call("check_tv", {{"brand", "samsung"}, {"ip", test::SamsungTv::address}})
                  .contains("ok"));
  const Json installed = session->call("samsung_install", {{"ip", test::SamsungTv::address}});
  ASSERT_TRUE(installed.contains("err")) << installed;
  EXPECT_NE(installed["err"].get<std::string>().find(key_body_line), std::string::npos)
      << "the install's own failure is as before";

  const std::string text = details(*session);
  EXPECT_NE(text.find("Marca: samsung\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Fallo: "
                      + installed["err"].get<std::string>().substr(
                          0, installed["err"].get<std::string>().find('|'))),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Etapas: Downloading, Validating"), std::string::npos) << text;
  EXPECT_NE(text.find("error: install failed, author key [REDACTED]"), std::string::npos) << text;
  EXPECT_NE(text.find("  debug_port: failed"), std::string::npos) << text;
  EXPECT_NE(text.find("  developer_ip: passed"), std::string::npos) << text;
  EXPECT_EQ(text.find(key_tail_line), std::string::npos) << text;
  EXPECT_EQ(text.find(key_body_line), std::string::npos) << text;
  EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos) << text;
}

}  // namespace
}  // namespace zelq
