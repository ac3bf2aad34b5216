// An HTTPS server on loopback that answers one GET with a body sent one byte per TLS record, the
// most pieces a client can be handed. It uses the build's test CA certificate for 127.0.0.1, as
// the release host does. For tests of how often a download reports its progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace zelq::test {

class TinyRecordsServer {
 public:
  explicit TinyRecordsServer(std::string body);
  ~TinyRecordsServer();  // stops serving; a client still reading sees the connection end
  TinyRecordsServer(const TinyRecordsServer&) = delete;
  TinyRecordsServer& operator=(const TinyRecordsServer&) = delete;

  std::string url(std::string_view path) const;
  // How many TLS records carried the body, once it has been sent.
  std::size_t records_sent() const { return m_records.load(); }

 private:
  void serve();

  std::string m_body;
  int m_listener = -1;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<std::size_t> m_records{0};
  std::thread m_thread;
};

}  // namespace zelq::test
