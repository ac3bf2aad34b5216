/*
 * Serves one HTTPS response on a loopback port chosen by the kernel, from a thread the constructor
 * starts. That thread accepts a single connection, completes TLS with the testbed server
 * certificate and reads up to the end of the request headers. It then sends the body one byte per
 * SSL_write, so each byte is its own TLS record, and counts them in m_records. The destructor sets
 * m_stop and joins, which cuts the body short.
 */
#include "support/tiny_records_server.hpp"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include "support/release_host.hpp"

namespace zelq::test {

TinyRecordsServer::TinyRecordsServer(std::string body) : m_body(std::move(body)) {
  m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
      || ::listen(m_listener, 4) != 0)
    throw std::runtime_error("cannot listen on loopback");
  socklen_t len = sizeof addr;
  ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  // The thread starts only after the port is known, so url is right as soon as construction
  // returns.
  m_thread = std::thread([this] { serve(); });
}

TinyRecordsServer::~TinyRecordsServer() {
  m_stop = true;
  m_thread.join();
  ::close(m_listener);
}

std::string TinyRecordsServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

void TinyRecordsServer::serve() {
  // A client that hangs up early must not end the test process: the broken pipe stays this
  // thread's and writes fail instead.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  pollfd waiting{.fd = m_listener, .events = POLLIN, .revents = 0};
  // Waits for a client in 50 ms slices so that a stop is noticed while nobody connects.
  while (!m_stop && ::poll(&waiting, 1, 50) == 0) {
  }
  if (m_stop) return;
  // Only the first connection is ever accepted; later ones stay in the backlog until the listener
  // closes.
  const int fd = ::accept(m_listener, nullptr, nullptr);
  if (fd < 0) return;
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  const std::string cert = (testbed_keys_dir() / "server.pem").string();
  const std::string key = (testbed_keys_dir() / "server.key").string();
  SSL* ssl = nullptr;
  if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) == 1
      && SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) == 1) {
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
  }
  if (ssl != nullptr && SSL_accept(ssl) == 1) {
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers; the request itself is not inspected.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_body.size())
                             + "\r\nConnection: close\r\n\r\n";
    bool sending = SSL_write(ssl, head.data(), static_cast<int>(head.size())) > 0;
    for (std::size_t i = 0; sending && !m_stop && i < m_body.size(); ++i) {
      // m_records counts only the body bytes whose write succeeded.
      sending = SSL_write(ssl, &m_body[i], 1) == 1;  // one record each
      if (sending) ++m_records;
    }
    SSL_shutdown(ssl);
  }
  // SSL_free accepts null, which covers a failed certificate load.
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  ::close(fd);
}

}  // namespace zelq::test
