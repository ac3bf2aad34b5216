// The Samsung tool runner against a fake tool (a real child process), with short limits.
#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "infra/samsung/failure.hpp"
#include "infra/samsung/samsung_cli.hpp"
#include "support/child.hpp"
#include "support/env_guard.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq::samsung {
namespace {

using namespace std::chrono_literals;
using Result = std::expected<RunOutput, RunFailure>;
const Result stalled = std::unexpected(RunFailure{RunError::Stalled, {}});
const Result timed_out = std::unexpected(RunFailure{RunError::TimedOut, {}});

class SamsungRunnerTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::EnvGuard log{"FAKE_SAMSUNG_LOG", (dir / "calls.jsonl").string()};
  test::EnvGuard scenario_file{"FAKE_SAMSUNG_SCENARIO", (dir / "scenario.json").string()};
  SamsungCli cli{
      std::filesystem::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
      dir / "data dir"};
  std::vector<std::string> seen;  // what on_line was called with

  void scenario(std::string_view json) { test::write_file(dir / "scenario.json", json); }

  Result run(std::chrono::milliseconds limit, std::optional<std::chrono::milliseconds> stall,
             std::vector<std::string> args = {"install"}) {
    LineCallback on_line = [this](std::string_view line) {
      seen.emplace_back(line);
      return line.find("RECOGNISED") != std::string_view::npos;
    };
    return test::run_to_end(cli.run(std::move(args), limit, stall, on_line));
  }

  // As run(), for a check that means something only when the tool printed before the
  // first-progress limit passed: on a loaded machine Node may take longer than that to start, so
  // a run that stalled before any line came is tried again with the limits doubled.
  Result run_once_printing(std::chrono::milliseconds limit, std::chrono::milliseconds stall) {
    for (int attempt = 0;; ++attempt) {
      seen.clear();
      Result r = run(limit, stall);
      if (r != stalled || !seen.empty() || attempt == 4) return r;
      limit *= 2;
      stall *= 2;
    }
  }

  // A tool line every `every_ms` for `count` lines on standard error.
  static std::string ticking(int count, int every_ms, std::string_view text = "working") {
    std::string lines;
    for (int i = 0; i < count; ++i) {
      lines += std::string(i ? "," : "") + R"({"err":")" + std::string(text) + R"(","delayMs":)"
               + std::to_string(every_ms) + "}";
    }
    return lines;
  }

  static std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                 - start);
  }
};

TEST_F(SamsungRunnerTest, UnrecognisedLinesDoNotKeepTheStallAway) {
  // Lines for 20 s, an exit with 0 after them: only the first-progress limit ends it sooner.
  scenario(R"({"install":[{"lines":[)" + ticking(200, 100) + "]}]}");
  EXPECT_EQ(run_once_printing(30s, 1500ms), stalled);
  EXPECT_FALSE(seen.empty()) << "the tool was printing";
}

TEST_F(SamsungRunnerTest, ARecognisedLineDisarmsTheStallForGood) {
  // Limits leave room for a slow start of the tool on a loaded machine.
  scenario(R"({"install":[{"lines":[{"err":"  RECOGNISED step  "},)" + ticking(15, 250) + "]}]}");
  auto r = run_once_printing(15s, 2000ms);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_TRUE(r->success);
  EXPECT_EQ(seen.front(), "RECOGNISED step") << "on_line gets the trimmed line";
  EXPECT_TRUE(r->stderr_text.starts_with("  RECOGNISED step  \nworking\n"))
      << "the text keeps it whole";
}

TEST_F(SamsungRunnerTest, ARecognisedLookingLineOnStandardOutputIsNotProgress) {
  // The line on standard error comes after the one on standard output: once it has arrived, the
  // stall that follows is one the standard-output line did not keep away.
  scenario(R"({"install":[{"lines":[{"out":"RECOGNISED"},{"err":"after it"}],"runMs":20000}]})");
  EXPECT_EQ(run_once_printing(20s, 600ms), stalled);
  EXPECT_EQ(seen, std::vector<std::string>{"after it"})
      << "on_line saw the standard-error line, never the standard-output one";
}

TEST_F(SamsungRunnerTest, ANonZeroExitKeepsBothTextsAndIsNoRunError) {
  scenario(
      R"({"install":[{"lines":[{"out":"o1"},{"err":"e1"},{"out":"o2"},{"err":"error: it broke"}],"exit":1}]})");
  auto r = run(10s, std::nullopt);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_FALSE(r->success);
  EXPECT_EQ(r->stdout_text, "o1\no2\n");
  EXPECT_EQ(r->stderr_text, "e1\nerror: it broke\n");
}

TEST_F(SamsungRunnerTest, LinesPrintedJustBeforeExitStillArriveAndCount) {
  std::string lines;
  for (int i = 0; i < 300; ++i)
    lines += std::string(i ? "," : "") + R"({"err":"line )" + std::to_string(i) + "\"}";
  scenario(R"({"install":[{"lines":[)" + lines + R"(,{"err":"RECOGNISED last"}]}]})");
  auto r = run_once_printing(10s, 5s);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_EQ(seen.size(), 301u);
  EXPECT_EQ(seen.back(), "RECOGNISED last");
  EXPECT_TRUE(r->stderr_text.ends_with("line 299\nRECOGNISED last\n"));
}

TEST_F(SamsungRunnerTest, AChildHoldingThePipesEndsTheDrainAfterSilence) {
  scenario(R"({"install":[{"lines":[{"err":"RECOGNISED"}],"grandchildMs":20000}]})");
  const auto start = std::chrono::steady_clock::now();
  auto r = run(15s, std::nullopt);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_TRUE(r->success);
  EXPECT_GE(since(start), 700ms);
  EXPECT_LT(since(start), 12s) << "the drain ended long before the child let go of the pipes";
  // The child that held the pipes died with the tool's process group.
  EXPECT_EQ(test::processes_left_behind(dir.path().string()), std::vector<std::string>{});
}

TEST_F(SamsungRunnerTest, AToolThatClosesItsPipesIsBoundedByTheOverallLimitOnly) {
  scenario(R"({"install":[{"lines":[{"err":"bye"}],"closePipesAndRunMs":60000}]})");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_once_printing(4s, 2500ms), timed_out) << "no STALL while waiting for the exit";
  EXPECT_EQ(seen, std::vector<std::string>{"bye"});
  EXPECT_GE(since(start), 4s);
  EXPECT_LT(since(start), 40s) << "ended at the overall limit, not at the tool's exit";
}

TEST_F(SamsungRunnerTest, OverallLimitDropsWhatWasCollected) {
  scenario(R"({"install":[{"lines":[)" + ticking(100, 50, "RECOGNISED") + "]}]}");
  EXPECT_EQ(run(1500ms, std::nullopt), timed_out);
}

TEST_F(SamsungRunnerTest, LineEndingsAndALastLineWithoutLineFeed) {
  scenario(
      R"({"install":[{"lines":[{"out":"a\r\nb\r\r\n","raw":true},{"out":"c","raw":true},{"err":"x\r\ny","raw":true}]}]})");
  auto r = run(10s, std::nullopt);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_EQ(r->stdout_text, "a\nb\r\nc\n");
  EXPECT_EQ(r->stderr_text, "x\ny\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"x", "y"}));
}

TEST_F(SamsungRunnerTest, EveryCallEndsWithTheDataFolder) {
  scenario("{}");
  ASSERT_TRUE(run(10s, std::nullopt, {"installed", "--tv", "10.0.0.2"}));
  const auto call = json::Json::parse(test::lines_of(test::read_file(dir / "calls.jsonl")).at(0));
  EXPECT_EQ(call["argv"], json::Json({"installed", "--tv", "10.0.0.2", "--data-dir",
                                      (dir / "data dir").string()}));
}

TEST_F(SamsungRunnerTest, AToolThatCannotStart) {
  cli.tool_path = dir / "missing-tool";
  auto r = run(10s, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(run_failure_text(r.error()),
            "No se pudo iniciar el proceso: No such file or directory (os error 2)");
  EXPECT_EQ(to_wire(run_err(r.error())),
            "E_RUNTIME|No se pudo iniciar el proceso: No such file or directory (os error 2)");
}

TEST(SamsungFailure, RunErrorsAndWireForms) {
  EXPECT_EQ(to_wire(run_err({RunError::Stalled, {}})), "E_S_NOTV|la TV no responde");
  EXPECT_EQ(to_wire(run_err({RunError::TimedOut, {}})), "E_S_LOGIN|tiempo agotado");
  EXPECT_EQ(to_wire(fail(FailureCode::E_BAD_IP, "")), "E_BAD_IP");
  EXPECT_EQ(to_wire(fail(FailureCode::E_S_CERT, " x ")), "E_S_CERT|x");
  const std::string thousand = "  " + std::string(600, 'a') + std::string(400, 'b') + "\n";
  EXPECT_EQ(fail(FailureCode::E_S_INSTALL, thousand).detail, std::string(400, 'b'));
}

}  // namespace
}  // namespace zelq::samsung
