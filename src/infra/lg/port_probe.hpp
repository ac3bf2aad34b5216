// Whether a television answers on a TCP port: connect, then close at once; nothing is sent.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

namespace zelq {

enum class ProbeFailure { TimedOut, Failed };

// `address` is a literal IPv4 address (no name lookup). The failure's text is the system's
// error for a connection that failed before the limit.
boost::asio::awaitable<std::expected<void, std::pair<ProbeFailure, std::string>>> probe_tcp(
    std::string_view address, unsigned short port, std::chrono::milliseconds limit);

}  // namespace zelq
