/*
 * Installs a seccomp filter on the calling thread that sends each listed system call to a
 * user-notification listener. A detached thread receives each notification, asks the answer
 * function, and replies with an error or lets the call continue. The listener descriptor reaches
 * that thread through a shared atomic, which holds -2 while it is not yet known.
 */
#include <atomic>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/syscall_hook.hpp"

namespace zelq::test {

bool hook_syscalls(std::initializer_list<long> syscall_nrs, SyscallsAnswer answer) {
  // The answering thread is started before the filter, which would otherwise hold it too.
  auto listener = std::make_shared<std::atomic<int>>(-2);
  std::thread([listener, answer = std::move(answer)] {
    int fd = -2;
    while ((fd = listener->load()) == -2) std::this_thread::yield();
    for (;;) {
      seccomp_notif call{};
      if (fd < 0 || ::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) return;
      std::array<std::uint64_t, 6> args{};
      for (std::size_t i = 0; i < args.size(); ++i) args[i] = call.data.args[i];
      seccomp_notif_resp reply{};
      reply.id = call.id;
      // The kernel expects a negated errno, so an answer of EACCES makes the call fail with
      // EACCES.
      if (const int error = answer(call.data.nr, args); error != 0)
        reply.error = -error;
      else
        reply.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &reply);
    }
  }).detach();

  // Each number listed jumps to the notification at the end; anything else is allowed.
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  // Jump offsets are 8-bit. With two numbers the program is LD, JEQ a (jump 2), JEQ b (jump 1),
  // ALLOW, NOTIF, so each match skips the remaining comparisons and ALLOW.
  auto left = static_cast<std::uint8_t>(syscall_nrs.size());  // jumps to the end from here
  for (const long nr : syscall_nrs)
    filter.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), left--, 0));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  int fd = -1;
  // No-new-privileges lets an unprivileged thread install the filter; if either step fails, -1
  // reaches the waiting thread.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
    fd = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                    SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  listener->store(fd);
  return fd >= 0;
}

bool hook_syscall(long syscall_nr, SyscallAnswer answer) {
  return hook_syscalls(
      {syscall_nr}, [answer = std::move(answer)](long, const auto& args) { return answer(args); });
}

}  // namespace zelq::test
