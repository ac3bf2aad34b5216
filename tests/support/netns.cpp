/*
 * Gives each test a network namespace of its own, built with the ip tool. The constructor first
 * sweeps namespaces left by dead test processes, once per process. It then creates a namespace
 * named after this process and a counter, and lays out a veth pair with fixed addresses on v0.
 * add_peer_address puts further addresses on v1, run enters the namespace on a throwaway thread,
 * and the destructor kills whatever still runs there before deleting it.
 */
#include "support/netns.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "support/child.hpp"

namespace zelq::test {
namespace {

void ip(const std::vector<std::string>& args) {
  const auto r = run_child("/usr/sbin/ip", args, "");
  if (r.exit_code != 0) throw std::runtime_error("ip failed: " + r.err);
}

void remove_namespace(const std::string& name) {
  // Whatever still runs in it goes with it.
  const auto pids = run_child("/usr/sbin/ip", {"netns", "pids", name}, "");
  // Processes are killed before the namespace is deleted so that no daemon survives it; empty
  // lines are skipped before stoi.
  for (const std::string& pid : lines_of(pids.out))
    if (!pid.empty()) ::kill(std::stoi(pid), SIGKILL);
  run_child("/usr/sbin/ip", {"netns", "del", name}, "");
}

// A test killed outright (a CTest timeout) leaves its namespace and the daemons in it behind;
// the next test process removes those whose owner is gone.
void remove_orphans() {
  const auto list = run_child("/usr/sbin/ip", {"netns", "list"}, "");
  for (const std::string& line : lines_of(list.out)) {
    // ip may follow the name with details, e.g. "zelq-t4242-0 (id: 3)" gives the name
    // "zelq-t4242-0".
    const std::string name = line.substr(0, line.find(' '));
    int owner = 0;
    // Names outside this code's own pattern, or with no positive pid, are left alone; for
    // "zelq-t4242-0" the owner is 4242.
    if (std::sscanf(name.c_str(), "zelq-t%d-", &owner) != 1 || owner <= 0) continue;
    // Signal 0 only probes the pid: ESRCH means no such process, while EPERM means it lives under
    // another user and the namespace stays.
    if (::kill(owner, 0) != 0 && errno == ESRCH) remove_namespace(name);
  }
}

}  // namespace

bool NetNamespace::available() {
  return ::geteuid() == 0 && ::access("/usr/sbin/ip", X_OK) == 0;
}

NetNamespace::NetNamespace() {
  static std::once_flag swept;
  std::call_once(swept, remove_orphans);
  static std::atomic<int> counter{0};
  // The pid keeps names apart across concurrent test processes and the atomic counter keeps them
  // apart within one, e.g. zelq-t4242-0, then zelq-t4242-1.
  m_name = "zelq-t" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  ip({"netns", "add", m_name});
  ip({"-n", m_name, "link", "set", "lo", "up"});
  ip({"-n", m_name, "link", "add", "v0", "type", "veth", "peer", "name", "v1"});
  ip({"-n", m_name, "addr", "add", "10.77.0.1/24", "dev", "v0"});
  ip({"-n", m_name, "addr", "add", "192.168.77.1/24", "dev", "v0"});
  ip({"-n", m_name, "link", "set", "v0", "up"});
  ip({"-n", m_name, "link", "set", "v1", "up"});
  // A permanent neighbour entry means the kernel never tries to resolve silent_address, so packets
  // to it go out on v0 and no reply comes back.
  ip({"-n", m_name, "neigh", "add", silent_address, "lladdr", "02:00:00:00:00:98", "dev", "v0",
      "nud", "permanent"});
}

NetNamespace::~NetNamespace() {
  remove_namespace(m_name);
}

void NetNamespace::add_peer_address(const std::string& cidr) const {
  ip({"-n", m_name, "addr", "add", cidr, "dev", "v1"});
}

void NetNamespace::run(const std::function<void()>& fn) const {
  std::exception_ptr error;
  // setns changes only the calling thread's namespace, so a fresh thread keeps the caller where it
  // was; an exception from setns or fn is carried out and rethrown after join.
  std::thread([&] {
    try {
      const int fd = ::open(("/run/netns/" + m_name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) throw std::runtime_error("setns failed");
      ::close(fd);
      fn();
    } catch (...) {
      error = std::current_exception();
    }
  }).join();
  if (error) std::rethrow_exception(error);
}

TcpListener::TcpListener(const char* address, unsigned short port) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &addr.sin_addr);
  if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
      || ::listen(m_fd, 128) != 0)
    throw std::runtime_error("cannot listen");
}

TcpListener::~TcpListener() {
  ::close(m_fd);
}

}  // namespace zelq::test
