#include "app/page_bridge.hpp"

#include <deque>

#include <gtest/gtest.h>

#include "infra/runtime/async_runtime.hpp"
#include "support/data_home.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"

namespace zelq::app {
namespace {

// Runs the bridge with a "GUI thread" that is this test's thread: posted work queues up and
// runs when the test pumps it.
class PageBridgeTest : public ::testing::Test {
 protected:
  // Data home points at an empty temporary folder, so get_saved_tv answers with an empty ip and
  // null fields.
  test::TempDir home;
  test::DataHomeGuard data_home{home.path()};
  AsyncRuntime runtime;
  commands::CommandRegistry registry{
      commands::page_commands(commands::Services::of(runtime, std::make_shared<test::FakeApp>()))};
  // Only gui_queue is locked, since posting may come from the runtime's threads. scripts and
  // others are touched only on the test thread.
  std::mutex mutex;
  std::deque<std::function<void()>> gui_queue;
  std::vector<std::string> scripts;
  std::vector<std::string> others;
  // Held by shared_ptr so a test can drop the bridge while its posted work is still queued.
  std::shared_ptr<PageBridge> bridge = std::make_shared<PageBridge>(
      registry,
      [this](std::function<void()> work) {
        std::lock_guard lock(mutex);
        gui_queue.push_back(std::move(work));
      },
      [this](const std::string& s) { scripts.push_back(s); },
      [this](std::string_view text) { others.emplace_back(text); });

  // Runs the GUI work queued so far.
  void pump_now() {
    // Swapping the queue out under the lock lets the work run unlocked. Anything it posts waits
    // for the next pump.
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex);
      work.swap(gui_queue);
    }
    for (auto& w : work) w();
  }

  // Runs queued GUI work until `count` scripts were evaluated or time runs out.
  void pump_until(std::size_t count) {
    // The deadline keeps a lost result from hanging the test; the expectations that follow then
    // report the shortfall.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (scripts.size() < count && std::chrono::steady_clock::now() < deadline) {
      // Takes one item at a time so the loop stops once `count` scripts exist. It sleeps 1 ms when
      // the queue is empty while async results are still on their way.
      std::function<void()> work;
      {
        std::lock_guard lock(mutex);
        if (!gui_queue.empty()) {
          work = std::move(gui_queue.front());
          gui_queue.pop_front();
        }
      }
      if (work)
        work();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

// Three outcomes: id 7 succeeds with its value; id 8 names an unknown command; id 9 uses "op"
// instead of "cmd" and is answered "not available".
TEST_F(PageBridgeTest, SettlesCallsById) {
  bridge->on_message("app://localhost/index.html", R"({"id":7,"cmd":"get_saved_tv","args":{}})");
  bridge->on_message("app://localhost/index.html", R"({"id":8,"cmd":"nope"})");
  bridge->on_message("app://localhost/index.html", R"({"id":9,"op":"updater.check"})");
  pump_until(3);
  EXPECT_EQ(scripts, (std::vector<std::string>{
                         "window.__zelqNative&&__zelqNative.settle(7,true,{\"ip\":\"\","
                         "\"installed_version\":null,\"brand\":null});",
                         "window.__zelqNative&&__zelqNative.settle(8,false,\"unknown command: "
                         "nope\");",
                         "window.__zelqNative&&__zelqNative.settle(9,false,\"not available\");"}));
}

// Even an argument error from start_install arrives only through posted work, so the test must
// pump before it sees the answer.
TEST_F(PageBridgeTest, AsyncResultsComeBackThroughTheGuiThread) {
  bridge->on_message("app://localhost/index.html", R"({"id":1,"cmd":"start_install","args":{}})");
  pump_until(1);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0],
            "window.__zelqNative&&__zelqNative.settle(1,false,\"invalid args `ip` for command "
            "`start_install`: missing required key ip\");");
}

TEST_F(PageBridgeTest, DropsMessagesOfOtherDocuments) {
  for (std::string_view url : {"http://127.0.0.1:1234/", "about:blank", "app://localhostx/"}) {
    bridge->on_message(url, R"({"id":1,"cmd":"get_saved_tv"})");
    bridge->on_message(url, R"({"test":1})");
  }
  pump_now();  // get_saved_tv would have answered synchronously
  EXPECT_TRUE(scripts.empty());
  EXPECT_TRUE(others.empty());
}

// No pumping is needed: other messages, even text that is not JSON, reach the host handler at once
// and unchanged.
TEST_F(PageBridgeTest, HandsOtherMessagesToTheHost) {
  bridge->on_message("app://localhost/index.html", R"({"report":"x"})");
  bridge->on_message("app://localhost/index.html", "not json");
  EXPECT_EQ(others, (std::vector<std::string>{R"({"report":"x"})", "not json"}));
}

// Both event name and payload are written as JSON strings inside the emit call.
TEST_F(PageBridgeTest, EventsAreScriptsWithTheirPayload) {
  bridge->emit("install-progress", "Validating");
  pump_until(1);
  EXPECT_EQ(scripts,
            std::vector<std::string>{
                "window.__zelqNative&&__zelqNative.emit(\"install-progress\",\"Validating\");"});
}

// The emit is queued before the bridge is dropped. Running that work afterwards evaluates nothing.
TEST_F(PageBridgeTest, NothingReachesAPageThatIsGone) {
  bridge->emit("install-progress", "Validating");
  bridge.reset();
  pump_now();
  EXPECT_TRUE(scripts.empty());
}

}  // namespace
}  // namespace zelq::app
