#include "infra/lg/port_probe.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<std::expected<void, std::pair<ProbeFailure, std::string>>> probe_tcp(
    std::string_view address, unsigned short port, std::chrono::milliseconds limit) {
  using Failure = std::pair<ProbeFailure, std::string>;
  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address_v4(std::string(address), ec);
  if (ec)
    co_return std::unexpected(
        Failure{ProbeFailure::Failed, os_error_text({ec.value(), std::system_category()})});

  asio::ip::tcp::socket socket(executor);
  asio::steady_timer timer(executor, limit);
  auto outcome = co_await (socket.async_connect({ip, port}, asio::as_tuple(asio::use_awaitable))
                           || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) co_return std::unexpected(Failure{ProbeFailure::TimedOut, ""});
  const auto [connect_error] = std::get<0>(outcome);
  if (connect_error)
    co_return std::unexpected(Failure{
        ProbeFailure::Failed, os_error_text({connect_error.value(), std::system_category()})});
  socket.close(ec);
  co_return std::expected<void, Failure>{};
}

}  // namespace zelq
