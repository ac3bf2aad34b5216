// One plain-HTTP request to a device on the local network, over a connection already made, and its
// answer read within a deadline and a size: what a television's own web services are asked. No
// proxy, no redirect, nothing kept but what is returned.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "infra/net/tcp_probe.hpp"

namespace zelq::net {

struct HttpAnswer {
  unsigned status = 0;
  std::string body;  // empty for HEAD
};

struct HttpLimits {
  std::size_t header_bytes = 4 * 1024;
  std::size_t body_bytes = 0;  // for GET; a longer body is a failure
};

enum class HttpProblem {
  NoAnswer,  // nothing, or not all of it, before the deadline
  NotHttp,   // the peer sent something else, or closed without answering
  TooLarge,  // the header or the body passed its limit
};

struct HttpFailure {
  HttpProblem problem;
  std::string text;  // for a finding's detail
};

// Sends "METHOD target HTTP/1.0" with Host `host` and reads the answer, whole, by `deadline`.
// `method` is "GET" or "HEAD" (whose answer has no body).
boost::asio::awaitable<std::expected<HttpAnswer, HttpFailure>> http_request_by(
    boost::asio::ip::tcp::socket& socket, std::string_view method, std::string_view target,
    std::string_view host, HttpLimits limits, Deadline deadline);

}  // namespace zelq::net
