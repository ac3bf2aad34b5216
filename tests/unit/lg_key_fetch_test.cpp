// Fetching the television's key: the real Node runs a fake ares-novacom that asks for the
// passphrase as the real one does. No television and no network namespace, so no root.
#include <gtest/gtest.h>

#include "infra/lg/install_pipeline.hpp"
#include "support/fake_app.hpp"
#include "support/lg_testbed.hpp"
#include "support/run_to_end.hpp"

namespace zelq {
namespace {

constexpr std::string_view passphrase = "AbC123";

class KeyFetchTest : public ::testing::Test {
 protected:
  test::LgTestbed bed;

  result<> fetch_key() const {
    const auto runtime = paths::webos_tools(test::FakeApp(bed.resources()));
    if (!runtime) throw std::runtime_error(to_wire(runtime.error()));
    return test::run_to_end(lg::fetch_key(*runtime, bed.environment(), std::string(passphrase)));
  }

  // The one call the tool recorded, after checking that nothing it was started with names the
  // passphrase.
  json::Json the_call() const {
    const auto calls = bed.calls();
    EXPECT_EQ(calls.size(), 1u);
    if (calls.empty()) return {};
    const json::Json& call = calls[0];
    EXPECT_EQ(call["kind"], "ares-novacom");
    EXPECT_EQ(call["args"], json::Json::parse(R"(["--device","vedozo","--getkey"])"));
    for (const auto& list : {call["args"], call["execArgv"]})
      for (const json::Json& arg : list)
        EXPECT_EQ(arg.get<std::string>().find(passphrase), std::string::npos)
            << "every local user can read a process's arguments";
    return call;
  }
};

TEST_F(KeyFetchTest, ThePassphraseIsTheAnswerToTheToolsQuestion) {
  auto fetched = fetch_key();
  ASSERT_TRUE(fetched) << to_wire(fetched.error());
  EXPECT_EQ(the_call()["stdin"], std::string(passphrase) + "\n");
}

TEST_F(KeyFetchTest, APassphraseTheToolPrintsBackIsMasked) {
  bed.scenario(R"({"ares-novacom":[{"ask":true,"exit":255,"stdout":"read {stdin}. ",
      "stderr":"ares-novacom ERR! Failed to get ssh private key with {stdin}\n"}]})");
  auto fetched = fetch_key();
  ASSERT_FALSE(fetched);
  EXPECT_EQ(to_wire(fetched.error()),
            "E_PASSPHRASE|input passphrase:read [REDACTED]. ares-novacom ERR! Failed to get ssh "
            "private key with [REDACTED]");
  EXPECT_EQ(the_call()["stdin"], std::string(passphrase) + "\n") << "the tool did read it";
}

}  // namespace
}  // namespace zelq
