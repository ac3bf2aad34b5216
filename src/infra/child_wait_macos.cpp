/*
 * Waits for a child's exit by polling waitpid with WNOHANG every 10 milliseconds on a steady
 * timer, so the coroutine yields to the runtime between checks.
 */
#include <cerrno>
#include <sys/wait.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;

// macOS has no pidfd; the exit is polled, never blocking the runtime.
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    int status = 0;
    const int r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      // Marks the child reaped so the destructor does not wait for it again.
      m_reaped = true;
      ExitStatus exit;
      exit.exited = WIFEXITED(status);
      exit.code = exit.exited ? WEXITSTATUS(status) : -1;
      co_return exit;
    }
    if (r < 0 && errno != EINTR)
      co_return std::unexpected(std::error_code(errno, std::system_category()));
    timer.expires_after(std::chrono::milliseconds(10));
    // Cancelling the wait completes the timer with an error, which ends the coroutine without
    // reaping.
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  }
}

}  // namespace zelq
