#include "commands/command_registry.hpp"

#include <future>

#include <gtest/gtest.h>

#include "infra/runtime/async_runtime.hpp"
#include "support/data_home.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"

namespace zelq::commands {
namespace {

class CommandRegistryTest : public ::testing::Test {
 protected:
  test::TempDir home;
  test::DataHomeGuard data_home{home.path()};
  std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>();
  AsyncRuntime runtime;
  CommandRegistry registry{page_commands(Services::of(runtime, app))};

  // Dispatches and waits for the answer; nullopt when the name is not handled.
  std::optional<Reply> call(std::string_view name, json::Json args = json::Json::object()) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    if (!registry.dispatch(name, args, [promise](Reply r) { promise->set_value(std::move(r)); }))
      return std::nullopt;
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      throw std::runtime_error("no answer");
    return future.get();
  }
};

TEST_F(CommandRegistryTest, HandlesExactlyTheFiveNames) {
  for (std::string_view name :
       {"get_saved_tv", "check_update", "samsung_scan", "start_install", "samsung_install"}) {
    EXPECT_TRUE(call(name).has_value()) << name;
  }
  for (std::string_view name : {"Get_saved_tv", "GET_SAVED_TV", "get_saved_tv ", " check_update",
                                "start_install\t", "startInstall", "", "install"}) {
    EXPECT_FALSE(call(name).has_value()) << name;
  }
  EXPECT_EQ(to_wire(unknown_command("nope")), "unknown command: nope");
}

TEST_F(CommandRegistryTest, GetSavedTvAnswersBeforeDispatchReturns) {
  bool answered = false;
  registry.dispatch("get_saved_tv", {}, [&](Reply r) {
    answered = true;
    ASSERT_TRUE(r);
    EXPECT_EQ(json::dump_compact(*r), R"({"ip":"","installed_version":null,"brand":null})");
  });
  EXPECT_TRUE(answered);
}

TEST_F(CommandRegistryTest, MissingOrNonStringArgumentsStopBeforeTheBody) {
  struct Case {
    std::string_view command;
    json::Json args;
    std::string failure;
  };
  const Case cases[] = {
      {"start_install",
       {{"ip", "192.168.1.2"}},
       "invalid args `passphrase` for command `start_install`: missing required key passphrase"},
      {"start_install",
       {{"passphrase", "ABC123"}},
       "invalid args `ip` for command `start_install`: missing required key ip"},
      {"start_install",
       {{"ip", 5}, {"passphrase", "ABC123"}},
       "invalid args `ip` for command `start_install`: expected a string"},
      {"start_install",
       {{"ip", "1"}, {"passphrase", nullptr}},
       "invalid args `passphrase` for command `start_install`: expected a string"},
      {"samsung_install", json::Json::object(),
       "invalid args `ip` for command `samsung_install`: missing required key ip"},
      {"check_update",
       {{"brand", 7}},
       "invalid args `brand` for command `check_update`: expected a string"},
  };
  for (const Case& c : cases) {
    auto reply = call(c.command, c.args);
    ASSERT_TRUE(reply);
    ASSERT_FALSE(*reply) << c.command;
    EXPECT_EQ(to_wire(reply->error()), c.failure);
  }
  EXPECT_TRUE(app->events().empty()) << "no body ran, so nothing was emitted";
}

TEST_F(CommandRegistryTest, CheckUpdateTakesAMissingOrNullBrandAsAbsent) {
  for (const json::Json& args : {json::Json::object(), json::Json{{"brand", nullptr}}}) {
    auto reply = call("check_update", args);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(!*reply && to_wire(reply->error()).starts_with("invalid args")) << args.dump();
  }
}

}  // namespace
}  // namespace zelq::commands
