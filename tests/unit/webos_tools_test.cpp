#include "infra/lg/webos_tools.hpp"

#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "infra/process/tool_runner.hpp"
#include "support/env_guard.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Result = std::expected<std::string, std::string>;

const std::filesystem::path helper = ZELQ_TEST_CHILD_EXE;

Result run(std::vector<std::string> args, std::chrono::milliseconds timeout = 10s,
           EnvPairs env = {}, std::vector<std::string> secrets = {},
           std::filesystem::path program = helper) {
  return test::run_to_end(
      lg::run_webos_tool(program, std::move(args), std::move(env), std::move(secrets), timeout));
}

// Waits up to 20 s (a loaded machine may take its time) for `pid` to end: gone, or a zombie
// waiting for its new parent to reap it. The process's pidfd becomes readable when it ends.
bool ends_soon(int pid) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return true;  // gone already
  pollfd ended{fd, POLLIN, 0};
  const bool done = ::poll(&ended, 1, 20'000) == 1;
  ::close(fd);
  return done;
}

// The answer goes in once the question is out, not before: a tool that reads its input from its
// start (the LG tools do) drops what came earlier.
TEST(WebosToolRun, AnswersAPromptOnceItsQuestionAppears) {
  const Prompt prompt{.question = "passphrase:", .answer = "AbC123\n"};
  auto prompted = [&](std::vector<std::string> args) {
    return test::run_to_end(
        lg::run_webos_tool(helper, std::move(args), {}, {"AbC123"}, 10s, prompt));
  };
  EXPECT_EQ(prompted({"sleep", "200", "out", "key saved. ", "ask", "passphrase:"}),
            Result("key saved. passphrase:[[REDACTED]\n]"));
  EXPECT_EQ(prompted({"out", "pass", "sleep", "100", "ask", "phrase:"}),
            Result("passphrase:[[REDACTED]\n]"))
      << "a question that arrives in pieces";
  EXPECT_EQ(prompted({"out", "no question", "exit", "3"}), Result(std::unexpected("no question")));
  EXPECT_EQ(run({"stdin"}), Result("0")) << "without a prompt the input is the null device";
}

TEST(WebosToolRun, JoinsStandardOutputThenStandardError) {
  EXPECT_EQ(run({"err", "world", "out", "hello ", "exit", "0"}), Result("hello world"));
}

TEST(WebosToolRun, NonZeroExitKeepsTheText) {
  EXPECT_EQ(run({"out", "partial ", "err", "reason", "exit", "1"}),
            Result(std::unexpected("partial reason")));
  EXPECT_EQ(run({"out", "x", "kill"}), Result(std::unexpected("x"))) << "death by a signal";
}

TEST(WebosToolRun, TimeOutKillsTheChildAndItsChildren) {
  test::TempDir dir;
  const auto pidfile = dir / "pid";
  // The helper must have started its child before the limit passes, which a loaded machine may
  // delay: a run that ended before that is tried again with a longer limit.
  const auto pid_written = [&] { return !test::read_file(pidfile).empty(); };
  for (auto limit = 300ms; !pid_written() && limit < 30s; limit *= 2) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        run({"grandchild", "30000", "sleep", "30000"}, limit, {{"ZELQ_PIDFILE", pidfile.string()}}),
        Result(std::unexpected("Tiempo de espera agotado")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, limit + 20s) << "not the child's 30 s";
  }
  ASSERT_TRUE(pid_written());
  EXPECT_TRUE(ends_soon(std::stoi(test::read_file(pidfile))));
}

TEST(WebosToolRun, ChildrenLeftBehindAreKilledWhenTheRunEnds) {
  // A grandchild that let go of the pipes does not hold the run up, and dies at its end.
  const auto start = std::chrono::steady_clock::now();
  auto d = run({"detach", "30000", "out", "done"}, 60s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "not the grandchild's 30 s";
  ASSERT_TRUE(d) << "error: " << d.error();
  EXPECT_TRUE(ends_soon(std::stoi(*d)));
}

TEST(WebosToolRun, AMissingProgramFailsToStartWithTheSystemsReason) {
  EXPECT_EQ(run({}, 10s, {}, {}, "/nonexistent/tool"),
            Result(std::unexpected(
                "No se pudo iniciar el proceso: No such file or directory (os error 2)")));
}

TEST(WebosToolRun, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(run({"hex", "61ff62", "err", "c"}), Result("a\uFFFD"
                                                       "bc"));
}

TEST(WebosToolRun, EnvironmentIsInheritedWithOverridesOnTop) {
  const test::EnvGuard inherited("ZELQ_INHERITED", "kept");
  const test::EnvGuard replaced("ZELQ_REPLACED", "old");
  auto r = run({"env", "ZELQ_INHERITED", "env", "ZELQ_REPLACED", "env", "ZELQ_NEW"}, 10s,
               {{"ZELQ_REPLACED", "first"}, {"ZELQ_NEW", "n"}, {"ZELQ_REPLACED", "second"}});
  EXPECT_EQ(r, Result("kept\nsecond\nn\n"));
}

TEST(WebosToolRun, ArgumentsArriveUntouchedAndStdinIsEmpty) {
  EXPECT_EQ(run({"out", "$HOME * `x` 'a b'", "stdin"}), Result("$HOME * `x` 'a b'0"));
}

TEST(WebosToolRun, SecretsAreMaskedInTheOutputOnly) {
  EXPECT_EQ(run({"out", "key AbC123 ok", "err", "AbC123!", "exit", "3"}, 10s, {}, {"AbC123"}),
            Result(std::unexpected("key [REDACTED] ok[REDACTED]!")));
}

TEST(WebosToolRun, TheRuntimeKeepsServingWhileAChildRuns) {
  asio::io_context io;
  int ticks = 0;
  bool done = false;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        asio::steady_timer timer(co_await asio::this_coro::executor);
        while (!done) {
          timer.expires_after(10ms);
          co_await timer.async_wait(asio::use_awaitable);
          ++ticks;
        }
      },
      asio::detached);
  asio::co_spawn(io, lg::run_webos_tool(helper, {"sleep", "2000"}, {}, {}, 60s),
                 [&](std::exception_ptr, Result r) {
                   done = true;
                   EXPECT_TRUE(r);
                 });
  io.run();
  // A runtime blocked in the child's wait sees one tick at most; a loaded machine still gives
  // many of the two hundred a free one would.
  EXPECT_GE(ticks, 10) << "timers stopped firing while the child ran";
}

TEST(WebosToolRun, ManyRunsSideBySideEachGetTheirOwnOutput) {
  asio::io_context io;
  std::vector<std::future<Result>> results;
  for (int i = 0; i < 30; ++i) {
    results.push_back(asio::co_spawn(
        io,
        lg::run_webos_tool(helper, {"sleep", std::to_string(i % 5 * 20), "out", std::to_string(i)},
                           {}, {}, 10s),
        asio::use_future));
  }
  io.run();
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), Result(std::to_string(i)));
}

}  // namespace
}  // namespace zelq
