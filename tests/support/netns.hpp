// A network namespace of the test's own, so that installs can reach "televisions" at private
// addresses without any packet leaving the machine. Inside it, a veth pair (kept inside; this
// kernel has no dummy interfaces) carries 10.77.0.1/24 and 192.168.77.1/24; 10.77.0.98 has a
// static neighbour entry, so connections to it are silently dropped. Needs root.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace zelq::test {

class NetNamespace {
 public:
  static constexpr const char* address = "10.77.0.1";           // our own; listeners bind here
  static constexpr const char* other_address = "192.168.77.1";  // also ours
  static constexpr const char* silent_address = "10.77.0.98";   // nobody answers, nothing returns

  // Root with iproute2, or the tests that need a namespace are skipped.
  static bool available();

  NetNamespace();
  ~NetNamespace();
  NetNamespace(const NetNamespace&) = delete;
  NetNamespace& operator=(const NetNamespace&) = delete;

  const std::string& name() const { return m_name; }

  // Another address in the namespace, on the far end of the veth pair (a television's).
  void add_peer_address(const std::string& cidr) const;

  // Runs `fn` on a thread that has joined the namespace: the sockets it creates and the
  // processes it starts live there.
  void run(const std::function<void()>& fn) const;

 private:
  std::string m_name;
};

// A TCP listener that never accepts; the kernel completes connections into its queue, which is
// all a port probe needs to see.
class TcpListener {
 public:
  TcpListener(const char* address, unsigned short port);
  ~TcpListener();

 private:
  int m_fd = -1;
};

}  // namespace zelq::test
