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

#include "support/syscall_hook.hpp"

namespace zelq::test {

bool hook_syscall(long syscall_nr, SyscallAnswer answer) {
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
      if (const int error = answer(args); error != 0)
        reply.error = -error;
      else
        reply.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &reply);
    }
  }).detach();

  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(syscall_nr), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  int fd = -1;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
    fd = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                    SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
  listener->store(fd);
  return fd >= 0;
}

}  // namespace zelq::test
