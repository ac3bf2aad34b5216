/*
 * Exercises the page-command registry from the page's side. A fixture builds it from page_commands
 * over a fake app and a runtime, with the data home redirected to a temporary folder and no
 * release host reachable. Replies arrive through a callback: call turns that into a blocking wait,
 * and wire renders a reply as the page receives it. The tests cover which names are handled, which
 * commands answer before dispatch returns, argument checks that stop before any command body, and
 * how check_update and devmode_renewal read the saved files.
 */
#include "commands/command_registry.hpp"

#include <future>

#include <gtest/gtest.h>

#include "infra/runtime/async_runtime.hpp"
#include "support/data_home.hpp"
#include "support/fake_app.hpp"
#include "support/no_release_host.hpp"
#include "support/temp_dir.hpp"

namespace zelq::commands {
namespace {

// Members are built in declaration order, so the temporary home and both guards are in place
// before the registry is built. Members are destroyed in reverse, so the registry goes before the
// runtime it was built on.
class CommandRegistryTest : public ::testing::Test {
 protected:
  test::TempDir home;
  test::DataHomeGuard data_home{home.path()};
  test::NoReleaseHostGuard no_release_host;
  std::shared_ptr<test::FakeApp> app = std::make_shared<test::FakeApp>();
  AsyncRuntime runtime;
  CommandRegistry registry{page_commands(Services::of(runtime, app))};

  // Dispatches and waits for the answer; nullopt when the name is not handled.
  std::optional<Reply> call(std::string_view name, json::Json args = json::Json::object()) {
    // Shared ownership gives the callback its own hold on the promise. A reply delivered on
    // another thread after the wait has given up still has a live promise to set.
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    // A false return means the name is not handled and no reply will come, so there is nothing to
    // wait for.
    if (!registry.dispatch(name, args, [promise](Reply r) { promise->set_value(std::move(r)); }))
      return std::nullopt;
    // The bound turns a command that never answers into a thrown error instead of a hung test.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      throw std::runtime_error("no answer");
    return future.get();
  }

  // The reply as the page receives it: {"ok": result} or {"err": failure text}.
  static std::string wire(const std::optional<Reply>& reply) {
    if (!reply) return "not handled";
    // A failed reply becomes {"err": its wire text} and a success becomes {"ok": its compact
    // JSON}, so each test compares exact strings.
    if (!*reply) return R"({"err":)" + json::dump_compact(to_wire(reply->error())) + "}";
    return R"({"ok":)" + json::dump_compact(**reply) + "}";
  }
};

// check_update's answer when the release host cannot be reached and nothing is saved for the
// brand asked about.
constexpr std::string_view offline =
    R"({"ok":{"online":false,"latest":null,"installed":null,"update_available":false,"notes":""}})";

// Each handled name is called with empty arguments. Commands that need ip, passphrase or brand
// fail validation naming that key. The others give an answer only their own body produces, which
// shows each name reaches its own body.
TEST_F(CommandRegistryTest, HandlesExactlyItsNames) {
  // Each name runs its own body: its answer, or the failure only that body gives.
  const std::pair<std::string_view, std::string> answers[] = {
      {"get_saved_tv", R"({"ok":{"ip":"","installed_version":null,"brand":null}})"},
      {"check_update", std::string(offline)},
      {"samsung_scan", R"({"err":"sin recursos"})"},
      {"start_install",
       R"({"err":"invalid args `ip` for command `start_install`: missing required key ip"})"},
      {"samsung_install",
       R"({"err":"invalid args `ip` for command `samsung_install`: missing required key ip"})"},
      {"devmode_renewal",
       R"({"err":"invalid args `ip` for command `devmode_renewal`: missing required key ip"})"},
      {"renew_devmode",
       R"({"err":"invalid args `ip` for command `renew_devmode`: missing required key ip"})"},
      {"check_tv",
       R"({"err":"invalid args `brand` for command `check_tv`: missing required key brand"})"},
  };
  for (const auto& [name, answer] : answers) EXPECT_EQ(wire(call(name)), answer) << name;
  // Names match exactly: a change of case, a leading or trailing space or tab, camel case, the
  // empty name and a near name are all unhandled.
  for (std::string_view name : {"Get_saved_tv", "GET_SAVED_TV", "get_saved_tv ", " check_update",
                                "start_install\t", "startInstall", "", "install"}) {
    EXPECT_FALSE(call(name).has_value()) << name;
  }
  EXPECT_EQ(to_wire(unknown_command("nope")), "unknown command: nope");
}

TEST_F(CommandRegistryTest, GetSavedTvAnswersBeforeDispatchReturns) {
  bool answered = false;
  // get_saved_tv replies inside dispatch on the calling thread, so the plain bool captured by
  // reference is already set when dispatch returns, with no waiting.
  registry.dispatch("get_saved_tv", {}, [&](Reply r) {
    answered = true;
    ASSERT_TRUE(r);
    EXPECT_EQ(json::dump_compact(*r), R"({"ip":"","installed_version":null,"brand":null})");
  });
  EXPECT_TRUE(answered);
}

// What is remembered of a television's Developer Mode renewals, read at once like the saved
// television; a damaged file, or a television never renewed, is nothing known.
TEST_F(CommandRegistryTest, DevmodeRenewalAnswersBeforeDispatchReturns) {
  // The file is placed in the data folder derived from the redirected home, which is where the
  // command reads it.
  const auto file = test::data_folder(home.path()) / "devmode.json";
  test::write_file(file, R"({"10.0.0.9":{"renewed_at":"2026-11-20T10:00:00Z",)"
                         R"("failed_at":"2026-12-17T19:00:00Z","failure":"Failed to launch"}})");
  // The padded address still finds the stored entry, so the argument is trimmed. An address absent
  // from the file, and text that is no address, both give all-null fields, not a failure.
  const std::pair<std::string_view, std::string> answers[] = {
      {" 10.0.0.9 ",
       R"({"renewed_at":"2026-11-20T10:00:00Z","failed_at":"2026-12-17T19:00:00Z","failure":"Failed to launch"})"},
      {"10.0.0.8", R"({"renewed_at":null,"failed_at":null,"failure":null})"},
      {"not an address", R"({"renewed_at":null,"failed_at":null,"failure":null})"},
  };
  for (const auto& [ip, answer] : answers) {
    std::optional<std::string> got;
    // This reply must also come during dispatch; if it came later, got would still be nullopt and
    // the comparison would fail.
    registry.dispatch("devmode_renewal", {{"ip", ip}}, [&](Reply r) {
      got = r ? json::dump_compact(*r) : "failed: " + to_wire(r.error());
    });
    EXPECT_EQ(got, answer) << ip;
  }
  // A truncated file still gives success, read as nothing known.
  test::write_file(file, R"({"10.0.0.9":)");
  EXPECT_EQ(wire(call("devmode_renewal", {{"ip", "10.0.0.9"}})),
            R"({"ok":{"renewed_at":null,"failed_at":null,"failure":null}})");
}

TEST_F(CommandRegistryTest, MissingOrNonStringArgumentsStopBeforeTheBody) {
  struct Case {
    std::string_view command;
    json::Json args;
    std::string failure;
  };
  // Each case has exactly one argument missing or of the wrong type (a number or null where text
  // is needed). The failure names that key and the command.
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
      {"renew_devmode",
       {{"ip", "192.168.1.2"}},
       "invalid args `passphrase` for command `renew_devmode`: missing required key passphrase"},
      {"renew_devmode",
       {{"ip", nullptr}, {"passphrase", "ABC123"}},
       "invalid args `ip` for command `renew_devmode`: expected a string"},
      {"devmode_renewal",
       {{"ip", 10}},
       "invalid args `ip` for command `devmode_renewal`: expected a string"},
  };
  for (const Case& c : cases) {
    auto reply = call(c.command, c.args);
    ASSERT_TRUE(reply);
    ASSERT_FALSE(*reply) << c.command;
    EXPECT_EQ(to_wire(reply->error()), c.failure);
  }
  // The fake app records what command bodies emit, so an empty record shows validation stopped
  // every call first.
  EXPECT_TRUE(app->events().empty()) << "no body ran, so nothing was emitted";
}

TEST_F(CommandRegistryTest, CheckUpdateTakesAMissingOrNullBrandAsAbsent) {
  // A Samsung record: asked about LG (an absent brand), nothing of it is installed.
  test::write_file(test::data_folder(home.path()) / "tv.json",
                   R"({"ip":"10.0.0.9","installed_version":"5.1","brand":"samsung"})");
  // Both a missing brand and a null brand give the offline answer with installed null, because the
  // saved record belongs to another brand.
  for (const json::Json& args : {json::Json::object(), json::Json{{"brand", nullptr}}})
    EXPECT_EQ(wire(call("check_update", args)), offline) << args.dump();
  // Asking with the saved record's own brand reports its installed version, even offline.
  EXPECT_EQ(
      wire(call("check_update", {{"brand", "samsung"}})),
      R"({"ok":{"online":false,"latest":null,"installed":"5.1","update_available":false,"notes":""}})")
      << "the record is read for the brand asked about";
}

}  // namespace
}  // namespace zelq::commands
