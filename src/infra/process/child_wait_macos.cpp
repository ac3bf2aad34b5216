#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;

// macOS has no pidfd; the exit is polled, never blocking the runtime.
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    if (auto status = exit_status()) co_return *status;
    timer.expires_after(std::chrono::milliseconds(10));
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  }
}

}  // namespace zelq
