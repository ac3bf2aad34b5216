#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "infra/process/tool_guard.hpp"

namespace zelq::tool_guard {
namespace {

#if defined(__linux__)
constexpr int send_flags = MSG_NOSIGNAL;  // a guard that died must not kill us with SIGPIPE
#else
constexpr int send_flags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

// The groups the guard kills; watched and unwatched in any order. Static storage, so that the
// forked guard needs no allocation: after fork() in a program with threads, only
// async-signal-safe calls are allowed.
constexpr int max_groups = 4096;
int groups[max_groups];

// Closes every descriptor but `keep`. Linux closes them in two calls, however high the
// open-file limit (a million and more in many containers); elsewhere, one by one up to the
// limit, which is low there. A descriptor opened before the limit was lowered is above it:
// only close_range reaches it.
void close_all_but(int keep) {
#if defined(__linux__)
  const unsigned k = static_cast<unsigned>(keep);
  if ((k == 0 || ::close_range(0, k - 1, 0) == 0) && ::close_range(k + 1, ~0u, 0) == 0) return;
#endif
  // Without close_range (Linux before 5.9, macOS).
  const long limit = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 0; fd < (limit > 0 ? limit : 1024); ++fd)
    if (fd != keep) ::close(fd);
}

[[noreturn]] void guard(int socket) {
#if defined(__linux__)
  ::prctl(PR_SET_NAME, "zelq-tool-guard");
#endif
  // Out of the program's group and deaf to what a terminal or a session end sends to it: only
  // the end of the program ends the guard.
  ::setpgid(0, 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(sig, &ignore, nullptr);
  // Copies of the program's descriptors (pipes of running tools among them) must not be held.
  close_all_but(socket);

  int count = 0;
  for (;;) {
    std::int32_t message = 0;
    const ssize_t n = ::recv(socket, &message, sizeof message, MSG_WAITALL);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof message)) break;  // the program has ended
    if (message > 0 && count < max_groups) {
      groups[count++] = message;
    } else if (message < 0) {
      for (int i = 0; i < count; ++i) {
        if (groups[i] == -message) {
          groups[i] = groups[--count];
          break;
        }
      }
    }
  }
  for (int i = 0; i < count; ++i) ::kill(-groups[i], SIGKILL);
  ::_exit(0);
}

std::mutex mutex;
int our_end = -1;  // guarded by `mutex`
bool tried = false;

void start_locked() {
  if (tried) return;
  tried = true;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
  for (int fd : ends) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
  const int one = 1;
  ::setsockopt(ends[0], SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  const pid_t pid = ::fork();
  if (pid == 0) guard(ends[1]);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  our_end = ends[0];
  // The guard is reaped by nobody until the program ends: it lives as long as the program.
}

void tell(std::int32_t message) {
  std::lock_guard lock(mutex);
  start_locked();
  if (our_end < 0) return;
  while (::send(our_end, &message, sizeof message, send_flags) < 0 && errno == EINTR) {
  }
}

}  // namespace

void start() {
  std::lock_guard lock(mutex);
  start_locked();
}

void watch(int group) {
  if (group > 0) tell(group);
}

void unwatch(int group) {
  if (group > 0) tell(-group);
}

}  // namespace zelq::tool_guard
