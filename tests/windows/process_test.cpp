// Tools on Windows: started by CreateProcessW with a quoted command line, in a job that ends
// them and everything they start.
#include <fstream>
#include <windows.h>

#include <gtest/gtest.h>

#include "infra/process/tool_runner.hpp"
#include "processes.hpp"
#include "support/env_guard.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path child_exe = ZELQ_WINDOWS_TEST_CHILD_EXE;

std::expected<ToolOutput, RunFailure> run(std::vector<std::string> args, EnvPairs env = {},
                                          std::optional<Prompt> prompt = std::nullopt,
                                          std::chrono::milliseconds limit = 20s) {
  return test::run_to_end(run_tool(child_exe, std::move(args), std::move(env),
                                   ToolLimits{.overall = limit}, {}, std::move(prompt)));
}

DWORD read_pid(const std::filesystem::path& file) {
  DWORD pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// Every argument reaches the child as it was, through the C runtime's parsing of the one
// command line Windows passes.
TEST(WindowsToolRun, ArgumentsArriveUnchanged) {
  const std::vector<std::string> awkward = {
      "plain",        "two words",           "",       "quote\"inside", "trailing\\",
      "dir\\ with\\", "\\\\server\\share\\", "\\\"",   "a\\\\\"b",      "tab\there",
      "ñandú 電視",   "--device=vedozo",     "%PATH%", "^&|<>",         " lead"};
  std::vector<std::string> args = {"args"};
  args.insert(args.end(), awkward.begin(), awkward.end());
  const auto r = run(args);
  ASSERT_TRUE(r) << run_failure_text(r.error());
  std::string expected;
  for (const std::string& a : awkward) expected += a + "\n";
  EXPECT_EQ(r->out, expected);
  EXPECT_TRUE(r->exit.success());
}

TEST(WindowsToolRun, KeepsBothOutputsApartAndTheExitCode) {
  const auto r = run({"out", "to out", "err", "to err", "exit", "3"});
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_EQ(r->out, "to out");
  EXPECT_EQ(r->err, "to err");
  EXPECT_EQ(r->exit.code, 3);
  EXPECT_FALSE(r->exit.success());
}

// Variable names ignore letter case on Windows: an override replaces the inherited entry
// rather than adding a second one the child might read instead.
TEST(WindowsToolRun, EnvironmentOverridesIgnoreLetterCase) {
  test::EnvGuard inherited("ZELQ_TEST_VARIABLE", "inherited");
  const auto r =
      run({"env", "ZELQ_TEST_VARIABLE", "envcount", "ZELQ_TEST_VARIABLE", "env", "ZELQ_ONLY_CHILD"},
          {{"zelq_test_variable", "overridden"}, {"ZELQ_ONLY_CHILD", "ñ"}});
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_EQ(r->out, "overridden\n1\nñ\n");
}

TEST(WindowsToolRun, InputIsTheNullDeviceOrTheAnswerToAPrompt) {
  const auto empty = run({"stdin"});
  ASSERT_TRUE(empty) << run_failure_text(empty.error());
  EXPECT_EQ(empty->out, "0");

  const auto answered = run({"sleep", "100", "ask", "input passphrase:"}, {},
                            Prompt{.question = "passphrase:", .answer = "AbC123\n"});
  ASSERT_TRUE(answered) << run_failure_text(answered.error());
  EXPECT_EQ(answered->out, "input passphrase:[AbC123\n]");
}

TEST(WindowsToolRun, AProgramThatIsNotThereCannotStart) {
  const auto r =
      test::run_to_end(run_tool("C:\\no-such-folder\\tool.exe", {}, {}, ToolLimits{.overall = 5s}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, RunError::CannotStart);
  EXPECT_FALSE(r.error().detail.empty());
}

// At the time limit the job ends the tool and the process it started, which holds the pipes.
TEST(WindowsToolRun, TimeOutEndsTheToolAndWhatItStarted) {
  test::TempDir dir;
  test::EnvGuard pidfile("ZELQ_PIDFILE", (dir / "pid").string());
  const auto start = std::chrono::steady_clock::now();
  const auto r = run({"grandchild", "60000", "sleep", "60000"}, {}, std::nullopt, 2s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().error, RunError::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "not the tool's own 60 s";
  const DWORD grandchild = read_pid(dir / "pid");
  ASSERT_NE(grandchild, 0u);
  EXPECT_TRUE(test::ends_within(grandchild, 5s));
}

// A tool that exits while a process it started still holds its outputs: reading ends after the
// drain limit's silence, and the job then ends the holder.
TEST(WindowsToolRun, ReadingEndsAfterTheExitWhenAnotherProcessHoldsTheOutputs) {
  test::TempDir dir;
  test::EnvGuard pidfile("ZELQ_PIDFILE", (dir / "pid").string());
  const auto start = std::chrono::steady_clock::now();
  const auto r =
      test::run_to_end(run_tool(child_exe, {"out", "done", "grandchild", "60000", "exit", "0"}, {},
                                ToolLimits{.overall = 30s, .drain_idle = 500ms}));
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_TRUE(r->out.starts_with("done"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_TRUE(test::ends_within(read_pid(dir / "pid"), 5s));
}

// Starts `command` as a plain process, outside the job run_child would put it in (which would end
// its processes too, and so hide whether ours did), and returns its exit code.
DWORD run_outside_any_job(std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return static_cast<DWORD>(-1);
  ::WaitForSingleObject(info.hProcess, 30000);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return code;
}

// The system closes a dead program's handles, and the last handle of the job ends what is in
// it: a program killed outright leaves no tool running.
TEST(WindowsToolRun, ToolsEndWithAProgramKilledOutright) {
  test::TempDir dir;
  const auto child_pid = dir / "child";
  const auto grandchild_pid = dir / "grandchild";
  test::EnvGuard pidfile("ZELQ_PIDFILE", grandchild_pid.string());
  const std::wstring command = L"\"" + std::filesystem::path(ZELQ_JOB_HOLDER_EXE).wstring()
                               + L"\" \"" + child_exe.wstring() + L"\" \"" + child_pid.wstring()
                               + L"\" grandchild 60000 sleep 60000";
  EXPECT_EQ(run_outside_any_job(command), 9u);
  const DWORD child = read_pid(child_pid), grandchild = read_pid(grandchild_pid);
  ASSERT_NE(child, 0u);
  ASSERT_NE(grandchild, 0u);
  EXPECT_TRUE(test::ends_within(child, 5s));
  EXPECT_TRUE(test::ends_within(grandchild, 5s));
}

}  // namespace
}  // namespace zelq
