#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "infra/process/tool_guard.hpp"

namespace zelq::tool_guard {
namespace {

// The groups the guard kills: a table in memory that the program and the guard share, 0 in a
// free slot. Watching and unwatching write a slot, without a system call and without waking the
// guard, which reads the table once, after the program has ended. A slot is written in one
// store, so a program killed at any moment leaves each slot old or new, never torn.
constexpr int max_groups = 4096;
using Slot = std::atomic<std::int32_t>;
static_assert(Slot::is_always_lock_free);
Slot* groups = nullptr;  // max_groups slots; written under `mutex`
int slots_used = 0;      // slots at and above it are free; guarded by `mutex`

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

// After fork() in a program with threads, only async-signal-safe calls are allowed here.
[[noreturn]] void guard(int program_end) {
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
  close_all_but(program_end);

  // Nothing is ever written to the pipe: it reads as ended once the program has ended.
  char byte = 0;
  while (::read(program_end, &byte, 1) < 0 && errno == EINTR) {
  }
  for (int i = 0; i < max_groups; ++i) {
    const std::int32_t group = groups[i].load(std::memory_order_acquire);
    if (group > 0) ::kill(-group, SIGKILL);
  }
  ::_exit(0);
}

std::mutex mutex;
bool tried = false;  // guarded by `mutex`

void start_locked() {
  if (tried) return;
  tried = true;
  void* table = ::mmap(nullptr, sizeof(Slot) * max_groups, PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (table == MAP_FAILED) return;
  int ends[2];
  if (::pipe(ends) != 0) {
    ::munmap(table, sizeof(Slot) * max_groups);
    return;
  }
  // Our end is never inherited by a tool, which would keep it open after we end.
  ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  groups = static_cast<Slot*>(table);
  for (int i = 0; i < max_groups; ++i) new (&groups[i]) Slot(0);
  const pid_t pid = ::fork();
  if (pid == 0) guard(ends[0]);
  ::close(ends[0]);
  if (pid < 0) {
    ::close(ends[1]);
    groups = nullptr;
    ::munmap(table, sizeof(Slot) * max_groups);
  }
  // Our end stays open, unused, for as long as the program lives; so does the guard, reaped by
  // nobody until the program ends.
}

}  // namespace

void start() {
  std::lock_guard lock(mutex);
  start_locked();
}

void watch(int group) {
  if (group <= 0) return;
  std::lock_guard lock(mutex);
  start_locked();
  if (groups == nullptr) return;
  for (int i = 0; i < max_groups; ++i) {
    if (groups[i].load(std::memory_order_relaxed) == 0) {
      groups[i].store(group, std::memory_order_release);
      if (i >= slots_used) slots_used = i + 1;
      return;
    }
  }
}

void unwatch(int group) {
  if (group <= 0) return;
  std::lock_guard lock(mutex);
  if (groups == nullptr) return;
  for (int i = 0; i < slots_used; ++i) {
    if (groups[i].load(std::memory_order_relaxed) == group) {
      groups[i].store(0, std::memory_order_release);
      while (slots_used > 0 && groups[slots_used - 1].load(std::memory_order_relaxed) == 0)
        --slots_used;
      return;
    }
  }
}

}  // namespace zelq::tool_guard
