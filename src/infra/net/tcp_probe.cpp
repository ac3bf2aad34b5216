/*
 * Bounded TCP steps for probing. connect_by races a connect against a timer and classifies the
 * outcome as a Reach; read_piece_by races one read the same way; read_first_bytes in the header
 * repeats read_piece_by until it has enough.
 */
#include "infra/net/tcp_probe.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq::net {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

std::string Reach::text() const {
  switch (kind) {
    case Connected:
      return "abierto";
    case Refused:
      return "conexión rechazada";
    case Silent:
      return "sin respuesta";
    case Failed:
      break;
  }
  // Failed, and any kind outside the enum, falls through to the system's text for the stored
  // error.
  return os_error_text({error.value(), std::system_category()});
}

asio::awaitable<Reach> connect_by(asio::ip::tcp::socket& socket, std::string_view address,
                                  unsigned short port, Deadline deadline) {
  boost::system::error_code ec;
  const auto ip = asio::ip::make_address_v4(std::string(address), ec);
  // A text that is not an IPv4 literal fails here with the parse error, before any timer or
  // connect.
  if (ec) co_return Reach{Reach::Failed, ec};

  asio::steady_timer timer(socket.get_executor(), deadline);
  auto outcome = co_await (
      socket.async_connect(asio::ip::tcp::endpoint(ip, port), asio::as_tuple(asio::use_awaitable))
      || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) co_return Reach{Reach::Silent, {}};
  const auto [error] = std::get<0>(outcome);
  if (!error) co_return Reach{Reach::Connected, {}};
  // Only connection_refused counts as Refused, meaning the host itself answered; every other error
  // stays Failed.
  if (error == asio::error::connection_refused) co_return Reach{Reach::Refused, error};
  co_return Reach{Reach::Failed, error};
}

asio::awaitable<bool> read_piece_by(asio::ip::tcp::socket& socket, std::string& into,
                                    std::size_t max_bytes, Deadline deadline) {
  if (max_bytes == 0) co_return false;
  const std::size_t before = into.size();
  // The string grows so the read lands directly in its spare tail, then is cut back to what
  // arrived. For example, with 10 bytes held and max_bytes 64 it grows to 74 and ends at 10 plus
  // the count.
  into.resize(before + max_bytes);
  asio::steady_timer timer(socket.get_executor(), deadline);
  auto outcome = co_await (socket.async_read_some(asio::buffer(into.data() + before, max_bytes),
                                                  asio::as_tuple(asio::use_awaitable))
                           || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (outcome.index() == 1) {
    into.resize(before);
    co_return false;
  }
  const auto [error, count] = std::get<0>(outcome);
  into.resize(before + count);
  co_return !error && count > 0;
}

}  // namespace zelq::net
