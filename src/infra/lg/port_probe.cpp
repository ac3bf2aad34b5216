/*
 * Checks that the television's developer-mode port accepts a TCP connection within `limit`, using
 * connect_by with a deadline of now plus `limit`. Each way the connection can fail becomes an
 * E_CONNECT failure whose detail starts with the port.
 */
#include "infra/lg/port_probe.hpp"

#include <boost/asio/ip/tcp.hpp>

#include "infra/lg/webos_cli.hpp"
#include "infra/net/tcp_probe.hpp"
#include "infra/process/child_process.hpp"

namespace zelq::lg {

namespace asio = boost::asio;

asio::awaitable<result<>> probe_developer_port(std::string_view address,
                                               std::chrono::milliseconds limit) {
  // Prefix of every failure detail, built from developer_port so the text names the port actually
  // dialled.
  const std::string port = "puerto " + std::to_string(developer_port) + ": ";
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  const auto reach = co_await net::connect_by(socket, address, developer_port,
                                              std::chrono::steady_clock::now() + limit);
  switch (reach.kind) {
    case net::Reach::Connected:
      break;
    case net::Reach::Silent: {
      // Whole seconds, truncated: a 6500 ms limit reads as 6 s.
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
      co_return std::unexpected(
          fail(FailureCode::E_CONNECT, port + "sin respuesta (" + std::to_string(seconds) + " s)"));
    }
    case net::Reach::Refused:
    case net::Reach::Failed:
      co_return std::unexpected(
          fail(FailureCode::E_CONNECT,
               port + os_error_text({reach.error.value(), std::system_category()})));
  }
  boost::system::error_code ec;
  socket.close(ec);
  co_return result<>{};
}

}  // namespace zelq::lg
