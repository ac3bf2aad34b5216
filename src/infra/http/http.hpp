// HTTPS GET of one resource on libcurl, its body handed over piece by piece or kept whole. Every
// transfer is HTTPS, also after redirects; certificates are checked against the system's store
// (on Windows, the Windows store) plus the build's extra CA. Proxies are the system's: the
// https_proxy and all_proxy variables, and on Windows the user's own setting when neither is set.
// A status from 400 to 599, a time-out (Timeouts) or an oversized body is a failure whose text is
// the client's own description. The transfer runs on the blocking pool and is awaited.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

namespace zelq::http {

// Limits that keep a release host that never answers, or never stops sending, from holding a
// command forever. Each is a failure like an unreachable host.
struct Timeouts {
  std::chrono::milliseconds connect{15'000};
  // Abort when fewer than `low_speed_bytes` per second arrive for `low_speed_time` (this also
  // covers a server that accepts the connection and then says nothing).
  long low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{30};
  // Every transfer also ends at an overall deadline: `grace` plus the time its size takes at
  // `min_average_rate` bytes per second (the announced length, or the caller's cap when the
  // server announced none). 32 KiB/s is a quarter of the slowest home line worth the name, so a
  // real download never meets it; a host that drips bytes to hold the program does.
  std::chrono::seconds grace{60};
  std::size_t min_average_rate = 32 * 1024;
};

// Body caps: a manifest or a signature is a few hundred bytes; a television package a few MiB.
inline constexpr std::size_t document_cap = 64 * 1024;
inline constexpr std::size_t package_cap = std::size_t{1} << 30;

// Told about a transfer as it goes, on the transfer's thread: its announced length (when the
// server gave one) once before the first piece of body, then the size of every piece, and, once
// the body has begun, once more when the transfer ends, whatever its outcome.
struct ProgressListener {
  std::function<void(std::optional<std::size_t> length)> on_start = {};
  std::function<void(std::size_t chunk)> on_chunk = {};
  std::function<void()> on_end = {};
};

// Takes each piece of a body as it arrives, on the transfer's thread; false refuses it, which
// ends the transfer.
using BodySink = std::function<bool(std::string_view piece)>;

class Client {
 public:
  // `stop`, when given, aborts transfers once set (the program is shutting down).
  // `extra_ca_pem`: certificates trusted besides the system's and the build's (the release kit's
  // --ca); the program itself gives none.
  explicit Client(boost::asio::thread_pool::executor_type blocking,
                  const std::atomic<bool>* stop = nullptr, Timeouts timeouts = {},
                  std::string extra_ca_pem = {});

  // The body, whole, in memory.
  boost::asio::awaitable<std::expected<std::string, std::string>> get(
      std::string url, std::size_t max_body, ProgressListener progress = {}) const;

  // The body handed to `sink` piece by piece, never held whole; its length. A piece the sink
  // refuses is a failure ("the body could not be kept"). `cancel`, when given, ends this
  // transfer within about a second of being set, also while nothing arrives; it must outlive
  // the transfer.
  boost::asio::awaitable<std::expected<std::size_t, std::string>> get_to(
      std::string url, std::size_t max_body, BodySink sink, ProgressListener progress = {},
      const std::atomic<bool>* cancel = nullptr) const;

  boost::asio::thread_pool::executor_type blocking_executor() const { return m_blocking; }

 private:
  boost::asio::thread_pool::executor_type m_blocking;
  const std::atomic<bool>* m_stop;
  Timeouts m_timeouts;
  std::string m_extra_ca_pem;
};

// Once per process, before threads start.
void global_init();

}  // namespace zelq::http
