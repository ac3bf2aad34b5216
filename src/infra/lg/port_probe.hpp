// Whether the television's developer-mode service answers: a TCP connection to its port, closed
// at once; nothing is sent.
#pragma once

#include <chrono>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"

namespace zelq::lg {

// The developer-mode service must accept a connection within this time.
inline constexpr std::chrono::seconds probe_timeout{6};

// `address` is a literal IPv4 address (no name lookup). Failures are E_CONNECT with "puerto
// 9922: sin respuesta (6 s)" after `limit`, or "puerto 9922: " and the system's error text when
// the connection fails sooner.
boost::asio::awaitable<result<>> probe_developer_port(
    std::string_view address, std::chrono::milliseconds limit = probe_timeout);

}  // namespace zelq::lg
