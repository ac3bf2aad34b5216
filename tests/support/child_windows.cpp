// run_child on Windows: CreateProcessW with the three standard handles as pipes, read and written
// by threads of their own, in a job object so that a child killed at the time limit takes
// everything it started with it.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "infra/os/wide_text_windows.hpp"
#include "infra/process/child_process.hpp"
#include "infra/process/windows_command_line.hpp"
#include "support/child.hpp"

namespace zelq::test {

namespace {

// An anonymous pipe created with both ends inheritable, then with the parent's end made
// non-inheritable. When child_reads is true the child's end is `read` (its standard input);
// otherwise it is `write` (its output or error).
struct Pipe {
  HANDLE read = nullptr, write = nullptr;
  explicit Pipe(bool child_reads) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    // Pipe has no destructor; run_child closes each handle itself.
    if (!::CreatePipe(&read, &write, &sa, 0)) throw std::runtime_error("CreatePipe failed");
    // Only the child's end is inherited.
    ::SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
  }
};

// Loops until ReadFile fails or returns zero bytes, which on a pipe happens only once every write
// handle is closed, so it returns only after the child and all that inherited the handle have
// ended.
std::string read_all(HANDLE h) {
  std::string out;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  return out;
}

}  // namespace

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::string& input, const EnvList& env,
                      std::chrono::milliseconds limit) {
  Pipe in(true), out(false), err(false);
  // With kill-on-close set, closing the last job handle also ends every process still in the job.
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  // The block that CREATE_UNICODE_ENVIRONMENT expects: each "NAME=value" followed by a null, then
  // one more null; entries A=1 and B=2 give A=1\0B=2\0\0.
  std::wstring block;
  for (const std::string& entry : merged_environment(env)) block += widen(entry) + L'\0';
  block += L'\0';
  std::wstring line = widen(windows_command_line(narrow(program.wstring()), args));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION info{};
  ChildResult result;
  // Started suspended so it is in the job before it can start processes of its own, which then
  // join the job too.
  const BOOL created = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(),
                                        nullptr, &startup, &info);
  ::CloseHandle(in.read);
  ::CloseHandle(out.write);
  ::CloseHandle(err.write);
  // The child's ends were closed just above whether or not the start worked; otherwise this
  // process would hold write ends open and the readers would never see end of file. On failure err
  // carries the Windows error number.
  if (!created) {
    result.err = "cannot start: " + std::to_string(::GetLastError());
    for (HANDLE h : {in.write, out.read, err.read, job}) ::CloseHandle(h);
    return result;
  }
  ::AssignProcessToJobObject(job, info.hProcess);
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);

  // Each pipe gets its own thread, so a child blocked writing one pipe while this side waits on
  // another cannot stall the run. Closing in.write gives the child end of input, even when input
  // is empty.
  std::thread writer([&] {
    DWORD n = 0;
    if (!input.empty()) ::WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &n, nullptr);
    ::CloseHandle(in.write);
  });
  std::thread out_reader([&] { result.out = read_all(out.read); });
  std::thread err_reader([&] { result.err = read_all(err.read); });
  // On timeout the whole job is killed and the wait repeats with no limit, so the exit code read
  // next is final.
  if (::WaitForSingleObject(info.hProcess, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
    result.timed_out = true;
    ::TerminateJobObject(job, 1);
    ::WaitForSingleObject(info.hProcess, INFINITE);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  // The pipes end when the child and everything that inherited them have ended.
  ::TerminateJobObject(job, 1);
  // Joined only after the job is terminated, since a reader returns only once every holder of its
  // pipe has ended.
  writer.join();
  out_reader.join();
  err_reader.join();
  for (HANDLE h : {out.read, err.read, info.hProcess, job}) ::CloseHandle(h);
  // A timed-out run reports -1 whatever code the killed child left.
  result.exit_code = result.timed_out ? -1 : static_cast<int>(code);
  return result;
}

}  // namespace zelq::test
