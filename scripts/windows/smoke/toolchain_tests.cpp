// GoogleTest and GoogleMock from the deps folder, and the header-only libraries the backend
// builds on (Boost.Asio coroutines, nlohmann/json, std::expected), compiled for Windows and run
// under Wine.
#include <exception>
#include <expected>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void put(const std::string& line) = 0;
};

class MockSink : public Sink {
 public:
  MOCK_METHOD(void, put, (const std::string& line), (override));
};

// Lets a failure inside a coroutine surface from io.run(), where the test sees it.
void rethrow(std::exception_ptr failure) {
  if (failure) std::rethrow_exception(failure);
}

std::expected<int, std::string> parse_count(const std::string& text) {
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.contains("count")) return std::unexpected("no count");
  return value["count"].get<int>();
}

}  // namespace

TEST(Toolchain, MockSeesEachCall) {
  MockSink sink;
  EXPECT_CALL(sink, put("one"));
  EXPECT_CALL(sink, put("two"));
  sink.put("one");
  sink.put("two");
}

TEST(Toolchain, JsonAndExpectedWork) {
  EXPECT_EQ(parse_count(R"({"count": 3})"), 3);
  EXPECT_EQ(parse_count("{"), std::unexpected(std::string("no count")));
}

// Loopback TCP through Asio coroutines: one side echoes what the other sends.
TEST(Toolchain, AsioCoroutinesTalkOverLoopback) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  std::string received;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        tcp::socket peer = co_await acceptor.async_accept(asio::use_awaitable);
        char buffer[5];
        co_await asio::async_read(peer, asio::buffer(buffer), asio::use_awaitable);
        co_await asio::async_write(peer, asio::buffer(buffer), asio::use_awaitable);
      },
      rethrow);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        tcp::socket socket(io);
        co_await socket.async_connect(acceptor.local_endpoint(), asio::use_awaitable);
        const std::string greeting = "hello";
        co_await asio::async_write(socket, asio::buffer(greeting), asio::use_awaitable);
        received.resize(5);
        co_await asio::async_read(socket, asio::buffer(received), asio::use_awaitable);
      },
      rethrow);
  io.run();
  EXPECT_EQ(received, "hello");
}
