// The parts of "check the TV" and of the details for support that need no television: reading a
// Samsung TV's description, this computer's addresses, masking key material, and the run's
// record shared between threads.
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "commands/support_log.hpp"
#include "infra/net/local_addresses.hpp"
#include "infra/process/key_redaction.hpp"
#include "infra/tv_check/samsung_description.hpp"
#if !defined(_WIN32)
#include "support/netns.hpp"
#endif

namespace zelq {
namespace {

using tv_check::DeveloperMode;
using tv_check::read_developer_mode;

std::string description(const std::string& device_members) {
  return R"({"id":"uuid:1","name":"[TV] Salon","version":"2.0.25","device":{"type":"Samsung SmartTV",)"
         + device_members + R"(},"type":"Samsung SmartTV","uri":"http://10.0.0.3:8001/api/v2/"})";
}

TEST(SamsungDescription, DeveloperModeAndTheComputerItTrusts) {
  struct Case {
    std::string document;
    std::optional<DeveloperMode> expected;  // nullopt: refused
  };
  const std::vector<Case> cases = {
      {description(R"("developerMode":"1","developerIP":"192.168.1.20")"),
       DeveloperMode{true, "192.168.1.20"}},
      {description(R"("developerMode":"0","developerIP":"0.0.0.0")"),
       DeveloperMode{false, "0.0.0.0"}},
      // Off: whatever it says of the computer does not matter, and is kept only as an address.
      {description(R"("developerMode":"0")"), DeveloperMode{false, ""}},
      {description(R"("developerMode":"0","developerIP":"no address")"), DeveloperMode{false, ""}},
      {description(R"("developerMode":"","developerIP":"0.0.0.0")"),
       DeveloperMode{false, "0.0.0.0"}},
      // On, the address must be one a computer can have.
      {description(R"("developerMode":"1")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":"")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":"192.168.1")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":"192.168.1.256")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":"0x7f.0.0.1")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":" 192.168.1.2")"), std::nullopt},
      {description(R"("developerMode":"1","developerIP":192)"), std::nullopt},
      // Strings only, as the TV sends them.
      {description(R"("developerMode":1,"developerIP":"192.168.1.20")"), std::nullopt},
      {description(R"("developerMode":true)"), std::nullopt},
      {description(R"("developerIP":"192.168.1.20")"), std::nullopt},
      // Which of two values the TV meant is unknown.
      {description(R"("developerMode":"0","developerMode":"1","developerIP":"192.168.1.20")"),
       std::nullopt},
      {R"({"device":{"developerMode":"1","developerIP":"10.0.0.2"}})",
       DeveloperMode{true, "10.0.0.2"}},
      {R"({"developerMode":"1","developerIP":"10.0.0.2"})", std::nullopt},
      {R"({"device":"developerMode"})", std::nullopt},
      {R"([{"device":{"developerMode":"1","developerIP":"10.0.0.2"}}])", std::nullopt},
      {R"({"device":{"developerMode":"1","developerIP":"10.0.0.2"}} trailing)", std::nullopt},
      {R"({"device":{"developerMode":"1","developerIP":"10.0.0.2")", std::nullopt},
      {"", std::nullopt},
      {"\xff\xfe", std::nullopt},
      {std::string(40'000, ' ') + R"({"device":{"developerMode":"1","developerIP":"10.0.0.2"}})",
       std::nullopt},
      {std::string(100, '[') + std::string(100, ']'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.substr(0, 200));
    const auto read = read_developer_mode(c.document);
    if (c.expected) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, *c.expected);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_FALSE(read.error().empty());
    }
  }
}

TEST(LocalAddresses, HoldLoopbackOnceEach) {
  const auto found = net::local_ipv4_addresses();
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_NE(std::ranges::find(*found, "127.0.0.1"), found->end());
  for (const std::string& address : *found)
    EXPECT_EQ(std::ranges::count(*found, address), 1) << address;
}

#if !defined(_WIN32)
TEST(LocalAddresses, HoldTheAddressesOfANamespacesInterface) {
  if (!test::NetNamespace::available()) GTEST_SKIP() << "needs root for a network namespace";
  const test::NetNamespace ns;
  std::expected<std::vector<std::string>, std::string> found;
  ns.run([&] { found = net::local_ipv4_addresses(); });
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_NE(std::ranges::find(*found, test::NetNamespace::address), found->end());
  EXPECT_NE(std::ranges::find(*found, test::NetNamespace::other_address), found->end());
}
#endif

TEST(KeyRedaction, MasksKeysWholeOrCutAndKeepsWordsAndPaths) {
  const std::string body = "MIIEpAIBAAKCAQEAu1SU1LfVLPHCozMxH2Mo4lgOEePzNm0tRgeLezV6ffAt0gun";
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"before\n-----BEGIN RSA PRIVATE KEY-----\n" + body
           + "\nabc=\n-----END RSA PRIVATE KEY-----\nafter",
       "before\n[REDACTED]\nafter"},
      {"before\n-----BEGIN OPENSSH PRIVATE KEY-----\n" + body + "\nab", "before\n[REDACTED]"},
      {body + "\nxyz==\n-----END RSA PRIVATE KEY-----\nFailed to get ssh private key",
       "[REDACTED]\nFailed to get ssh private key"},
      {"two -----BEGIN A-----\nx\n-----END A----- and -----BEGIN B-----\ny\n-----END B----- end",
       "two [REDACTED] and [REDACTED] end"},
      {"key: " + body + " end", "key: [REDACTED] end"},
      {"ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQC7VJTUt9Us8cKjMzEfYyjiWA4R prisoner@lg-tv",
       "ssh-rsa [REDACTED] prisoner@lg-tv"},
      {"/media/developer/apps/usr/palm/applications/zelqIPTVpl.VADIZIVUZadado failed",
       "/media/developer/apps/usr/palm/applications/zelqIPTVpl.VADIZIVUZadado failed"},
      {"ERR_CONNECTION_REFUSED ECONNREFUSED 10.77.0.2:9922 abcdefghijklmnopqrstuvwxyz0123456789",
       "ERR_CONNECTION_REFUSED ECONNREFUSED 10.77.0.2:9922 abcdefghijklmnopqrstuvwxyz0123456789"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(redact_key_material(c.text), c.expected);
  }
}

TEST(SupportLog, BeforeAFailureOnlyTheVersionAndSystem) {
  commands::SupportLog log;
  const std::string text = log.details();
  EXPECT_EQ(text.rfind("ZELQ TV INSTALL ", 0), 0u) << text;
  EXPECT_NE(text.find("\nSistema: "), std::string::npos) << text;
  EXPECT_EQ(text.find("Fallo"), std::string::npos) << text;
}

TEST(SupportLog, KeepsTheLastFailureMaskedWithTheLastCheckOfItsTelevision) {
  commands::SupportLog log;
  log.checked({"lg", "10.0.0.2", {{"tv_reachable", CheckStatus::Passed, "3000: abierto"}}});
  log.checked({"lg", "10.0.0.9", {{"tv_reachable", CheckStatus::Failed, "other TV"}}});
  log.install_failed("samsung", "10.0.0.2", fail(FailureCode::E_S_NOTV, "first"), {"Downloading"},
                     {});
  log.install_failed("lg", "10.0.0.2",
                     fail(FailureCode::E_PASSPHRASE, "line 1\nsecret Zz9Yy8 echoed\r\nlast line"),
                     {"Downloading", "Validating", "Authorizing"}, {"Zz9Yy8"});
  const std::string text = log.details();
  EXPECT_NE(text.find("Marca: lg\nTelevisor: 10.0.0.2\nFallo: E_PASSPHRASE\n"
                      "Etapas: Downloading, Validating, Authorizing\n"
                      "Texto:\n  line 1\n  secret [REDACTED] echoed\n  last line\n"
                      "Comprobación del televisor:\n  tv_reachable: passed (3000: abierto)\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Zz9Yy8"), std::string::npos);
  EXPECT_EQ(text.find("other TV"), std::string::npos) << "another television's check";
  EXPECT_EQ(text.find("first"), std::string::npos) << "an earlier failure";
}

// Installs fail and checks end on the runtime's threads while the page asks for the text.
TEST(SupportLog, SharedBetweenThreads) {
  commands::SupportLog log;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) {
        const std::string ip = "10.0.0." + std::to_string(t);
        log.checked({"lg", ip, {{"tv_reachable", CheckStatus::Passed, std::to_string(i)}}});
        log.install_failed("lg", ip, fail(FailureCode::E_CONNECT, "x"), {"Downloading"}, {});
        EXPECT_NE(log.details().find("Fallo: E_CONNECT"), std::string::npos);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST(StageNotes, NoteTheStagesAndPassEveryEventOn) {
  struct Recorder final : AppHandle {
    mutable std::vector<std::string> events;
    std::expected<std::filesystem::path, std::string> resource_dir() const override {
      return std::filesystem::path("/r");
    }
    void emit(std::string_view event, const json::Json& payload) const override {
      events.push_back(std::string(event) + " " + payload.dump());
    }
  };
  auto app = std::make_shared<Recorder>();
  commands::StageNotes notes(app);
  notes.emit("install-progress", "Downloading");
  notes.emit("download-progress", json::Json{{"received", 1}});
  notes.emit("install-progress", "Validating");
  EXPECT_EQ(notes.stages(), (std::vector<std::string>{"Downloading", "Validating"}));
  EXPECT_EQ(app->events, (std::vector<std::string>{R"(install-progress "Downloading")",
                                                   R"(download-progress {"received":1})",
                                                   R"(install-progress "Validating")"}));
  EXPECT_EQ(notes.resource_dir(), std::filesystem::path("/r"));
}

}  // namespace
}  // namespace zelq
