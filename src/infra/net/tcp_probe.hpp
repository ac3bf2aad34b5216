// Connecting to a port of a host on the local network, and reading its first bytes, each bounded
// by a deadline and a byte count: what tells whether a device there is on, and what speaks on a
// port, without trusting it to answer or to stop.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace zelq::net {

using Deadline = std::chrono::steady_clock::time_point;

struct Reach {
  enum Kind {
    Connected,  // the port accepted
    Refused,    // the host answered that nothing listens there: it is on
    Silent,     // nothing came back before the deadline: off, asleep, or not there
    Failed,     // anything else the system said (no route, network down ...)
  };
  Kind kind = Failed;
  boost::system::error_code error;  // for Refused and Failed

  // "conexión rechazada", "sin respuesta" or the system's text, for a finding's detail.
  std::string text() const;
};

// Connects `socket` (open or not) to `port` of the literal IPv4 `address`, giving up at
// `deadline`. `address` that is no IPv4 literal is Failed.
boost::asio::awaitable<Reach> connect_by(boost::asio::ip::tcp::socket& socket,
                                         std::string_view address, unsigned short port,
                                         Deadline deadline);

// What a connected peer sent first: read until `max_bytes` have arrived, `enough(received)` says
// so, the peer closes, or `deadline`, whichever comes first. Never more than `max_bytes`.
template <class Enough>
boost::asio::awaitable<std::string> read_first_bytes(boost::asio::ip::tcp::socket& socket,
                                                     std::size_t max_bytes, Deadline deadline,
                                                     Enough enough);

// Reads one piece of at most `max_bytes` into `into` (appended); false at the peer's end, an
// error, or `deadline`.
boost::asio::awaitable<bool> read_piece_by(boost::asio::ip::tcp::socket& socket, std::string& into,
                                           std::size_t max_bytes, Deadline deadline);

template <class Enough>
boost::asio::awaitable<std::string> read_first_bytes(boost::asio::ip::tcp::socket& socket,
                                                     std::size_t max_bytes, Deadline deadline,
                                                     Enough enough) {
  std::string received;
  while (received.size() < max_bytes && !enough(std::string_view(received))) {
    if (!co_await read_piece_by(socket, received, max_bytes - received.size(), deadline)) break;
  }
  co_return received;
}

}  // namespace zelq::net
