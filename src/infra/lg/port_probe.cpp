#include "infra/lg/port_probe.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/lg/webos_cli.hpp"
#include "infra/process/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<result<>> probe_developer_port(std::string_view address,
                                               std::chrono::milliseconds limit) {
  const std::string port = "puerto " + std::to_string(webos_cli::developer_port) + ": ";
  auto failed = [&](const boost::system::error_code& ec) {
    return std::unexpected(
        fail(FailureCode::E_CONNECT, port + os_error_text({ec.value(), std::system_category()})));
  };
  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address_v4(std::string(address), ec);
  if (ec) co_return failed(ec);

  asio::ip::tcp::socket socket(executor);
  asio::steady_timer timer(executor, limit);
  const asio::ip::tcp::endpoint service(ip, webos_cli::developer_port);
  auto outcome = co_await (socket.async_connect(service, asio::as_tuple(asio::use_awaitable))
                           || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    co_return std::unexpected(
        fail(FailureCode::E_CONNECT, port + "sin respuesta (" + std::to_string(seconds) + " s)"));
  }
  if (const auto [connect_error] = std::get<0>(outcome); connect_error)
    co_return failed(connect_error);
  socket.close(ec);
  co_return result<>{};
}

}  // namespace zelq
