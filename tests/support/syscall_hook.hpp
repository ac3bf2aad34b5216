// System calls of this thread answered by the test, through the kernel (seccomp user
// notification): a call fails with an error of the test's choosing, or runs once the test has
// acted, as another process could have just before it (a folder removed or planted between two
// calls). Linux only. A hook cannot be taken off, and a thread takes one only: use it in a process
// of the test's own, a death test's ("threadsafe" style), whose end ends it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace zelq::test {

// Given the call's arguments: 0 to let the call run, or the error number it fails with.
using SyscallAnswer = std::function<int(const std::array<std::uint64_t, 6>& args)>;

// From now on, every call `syscall_nr` of the calling thread (and of threads it starts) is
// answered by `answer`, on a thread of its own. False when the system does not allow it.
bool hook_syscall(long syscall_nr, SyscallAnswer answer);

// The same for a set of calls that one answer tells apart by their number: the kernel takes a
// single hook per thread, so calls that must be answered together go through this one.
using SyscallsAnswer =
    std::function<int(long syscall_nr, const std::array<std::uint64_t, 6>& args)>;
bool hook_syscalls(std::initializer_list<long> syscall_nrs, SyscallsAnswer answer);

}  // namespace zelq::test
