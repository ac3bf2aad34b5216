#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;

// The child's pidfd becomes readable when it exits. Its readiness is only a hint: the status is
// read without blocking, so a stale event can never hold the runtime (Boost 1.81's own wait can).
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  auto executor = co_await asio::this_coro::executor;
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
  if (fd < 0) co_return std::unexpected(std::error_code(errno, std::system_category()));
  asio::posix::stream_descriptor pidfd(executor, fd);
  for (;;) {
    if (auto status = exit_status()) co_return *status;
    auto [ec] = co_await pidfd.async_wait(asio::posix::stream_descriptor::wait_read,
                                          asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  }
}

}  // namespace zelq
