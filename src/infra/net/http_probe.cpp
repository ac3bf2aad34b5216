/*
 * Sends one HTTP/1.0 request over a socket that is already connected and parses the answer with
 * Beast. Both the write and the read race a single timer set to `deadline`, so the deadline bounds
 * the whole exchange, not each step. Write and parse errors become NotHttp, exceeded limits become
 * TooLarge, and the timer winning becomes NoAnswer.
 */
#include "infra/net/http_probe.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

namespace zelq::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using namespace asio::experimental::awaitable_operators;

asio::awaitable<std::expected<HttpAnswer, HttpFailure>> http_request_by(
    asio::ip::tcp::socket& socket, std::string_view method, std::string_view target,
    std::string_view host, HttpLimits limits, Deadline deadline) {
  using Failure = std::unexpected<HttpFailure>;
  // One timer serves both races: whatever time the write uses is gone from the read.
  asio::steady_timer timer(socket.get_executor(), deadline);

  // HTTP/1.0: the answer ends with the connection, never in chunks we would have to follow.
  const std::string request = std::string(method) + " " + std::string(target)
                              + " HTTP/1.0\r\nHost: " + std::string(host)
                              + "\r\nConnection: close\r\n\r\n";
  auto sent = co_await (
      asio::async_write(socket, asio::buffer(request), asio::as_tuple(asio::use_awaitable))
      || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (sent.index() == 1) co_return Failure({HttpProblem::NoAnswer, "sin respuesta"});
  if (const auto [error, count] = std::get<0>(sent); error)
    co_return Failure({HttpProblem::NotHttp, "no acepta la petición: " + error.message()});

  http::response_parser<http::string_body> parser;
  parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  parser.body_limit(limits.body_bytes);
  // For HEAD the parser expects no body, even when the header announces a length.
  parser.skip(method == "HEAD");
  // The buffer's maximum size is the sum of both limits, so an answer beyond them overflows here
  // if the parser's own limits have not already stopped it.
  boost::beast::flat_buffer buffer(limits.header_bytes + limits.body_bytes);
  auto read =
      co_await (http::async_read(socket, buffer, parser, asio::as_tuple(asio::use_awaitable))
                || timer.async_wait(asio::as_tuple(asio::use_awaitable)));
  if (read.index() == 1) co_return Failure({HttpProblem::NoAnswer, "sin respuesta completa"});
  if (const auto [error, count] = std::get<0>(read); error) {
    // Every way Beast or the buffer reports too much data maps to TooLarge; any other error,
    // including the peer closing before a whole answer, is NotHttp.
    if (error == http::error::header_limit || error == http::error::body_limit
        || error == http::error::buffer_overflow || error == asio::error::no_buffer_space)
      co_return Failure({HttpProblem::TooLarge, "respuesta demasiado larga"});
    co_return Failure({HttpProblem::NotHttp, "no responde HTTP: " + error.message()});
  }
  HttpAnswer answer;
  answer.status = parser.get().result_int();
  answer.body = std::move(parser.get().body());
  co_return answer;
}

}  // namespace zelq::net
