// Starting children on Windows: CreateProcessW with a command line quoted for the child's C
// runtime, the inherited environment plus overrides, standard input the null device or a pipe,
// and standard output and error on two overlapped pipes the runtime reads. The child starts
// suspended and runs only once it is in a job object of its own, so that nothing it starts can
// escape the job; the job kills all of them when asked, and when its last handle closes, which
// the system does however this program ends.
#include <atomic>
#include <windows.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/object_handle.hpp>

#include "infra/os/handle_windows.hpp"
#include "infra/os/uuid.hpp"
#include "infra/os/wide_text_windows.hpp"
#include "infra/process/child_process.hpp"
#include "infra/process/windows_command_line.hpp"

namespace zelq {

namespace asio = boost::asio;

namespace {

SECURITY_ATTRIBUTES inheritable() {
  return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
}

// An output pipe: our end overlapped (the runtime reads it), the child's end inheritable.
// Anonymous pipes cannot do overlapped I/O, so it is a named pipe of a unique name.
std::expected<std::pair<Handle, Handle>, std::string> output_pipe() {
  const auto uuid = uuid_v4();
  if (!uuid) return std::unexpected(uuid.error());
  const std::wstring name = L"\\\\.\\pipe\\zelq-" + widen(*uuid);
  Handle ours(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 64 * 1024, 0, nullptr));
  if (!ours) return std::unexpected(os_error_text(last_error()));
  SECURITY_ATTRIBUTES sa = inheritable();
  Handle theirs(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &sa, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!theirs) return std::unexpected(os_error_text(last_error()));
  return std::pair{std::move(ours), std::move(theirs)};
}

// The environment block: "NAME=value\0...\0\0" in UTF-16.
std::wstring environment_block(const EnvPairs& extra) {
  std::wstring block;
  for (const std::string& entry : merged_environment(extra)) {
    block += widen(entry);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

Handle kill_on_close_job() {
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits))
    return Handle();
  return job;
}

}  // namespace

std::vector<std::string> merged_environment(const EnvPairs& extra) {
  std::vector<std::string> current;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
      current.push_back(narrow(entry));
    ::FreeEnvironmentStringsW(block);
  }
  // Windows variable names ignore case.
  return merge_environment(std::move(current), extra, [](std::string_view a, std::string_view b) {
    return a.size() == b.size()
           && ::CompareStringOrdinal(widen(a).c_str(), -1, widen(b).c_str(), -1, TRUE)
                  == CSTR_EQUAL;
  });
}

struct ChildProcess::PlatformState {
  Handle job;
  Handle process;
};

struct ChildLauncher {
  static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      asio::any_io_executor executor, const std::filesystem::path& program,
      const std::vector<std::string>& args, const EnvPairs& extra_env, ChildProcess::Input input) {
    auto out = output_pipe();
    if (!out) return std::unexpected(out.error());
    auto err = output_pipe();
    if (!err) return std::unexpected(err.error());
    SECURITY_ATTRIBUTES sa = inheritable();
    Handle stdin_ours, stdin_theirs;
    if (input == ChildProcess::Input::Stream) {
      HANDLE read = nullptr, write = nullptr;
      if (!::CreatePipe(&read, &write, &sa, 0)) return std::unexpected(os_error_text(last_error()));
      stdin_theirs = Handle(read);
      stdin_ours = Handle(write);
      ::SetHandleInformation(stdin_ours.get(), HANDLE_FLAG_INHERIT, 0);
    } else {
      stdin_theirs = Handle(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &sa, OPEN_EXISTING, 0, nullptr));
      if (!stdin_theirs) return std::unexpected(os_error_text(last_error()));
    }
    Handle job = kill_on_close_job();
    if (!job) return std::unexpected(os_error_text(last_error()));

    // Only the three standard handles are inherited, not whatever else is open meanwhile.
    HANDLE inherited[] = {stdin_theirs.get(), out->second.get(), err->second.get()};
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)
        || !::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        sizeof inherited, nullptr, nullptr))
      return std::unexpected(os_error_text(last_error()));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = stdin_theirs.get();
    startup.StartupInfo.hStdOutput = out->second.get();
    startup.StartupInfo.hStdError = err->second.get();
    startup.lpAttributeList = attributes;

    const std::wstring application = program.wstring();
    std::wstring command_line = widen(windows_command_line(narrow(application), args));
    std::wstring environment = environment_block(extra_env);
    PROCESS_INFORMATION info{};
    const BOOL created =
        ::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                         CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW
                             | EXTENDED_STARTUPINFO_PRESENT,
                         environment.data(), nullptr, &startup.StartupInfo, &info);
    const std::string create_error = created ? std::string() : os_error_text(last_error());
    ::DeleteProcThreadAttributeList(attributes);
    if (!created) return std::unexpected(create_error);
    Handle process(info.hProcess), thread(info.hThread);
    if (!::AssignProcessToJobObject(job.get(), process.get())) {
      const std::string error = os_error_text(last_error());
      ::TerminateProcess(process.get(), 1);
      return std::unexpected(error);
    }
    ::ResumeThread(thread.get());

    std::unique_ptr<ChildProcess> child(
        new ChildProcess(executor, static_cast<int>(info.dwProcessId)));
    child->m_state = std::make_unique<ChildProcess::PlatformState>();
    child->m_state->job = std::move(job);
    child->m_state->process = std::move(process);
    child->m_out.assign(out->first.release());
    child->m_err.assign(err->first.release());
    if (input == ChildProcess::Input::Stream)
      child->m_input = reinterpret_cast<std::intptr_t>(stdin_ours.release());
    return child;  // the child's ends close here, with `out`, `err` and `stdin_theirs`
  }
};

std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(
    asio::any_io_executor executor, const std::filesystem::path& program,
    const std::vector<std::string>& args, const EnvPairs& extra_env, Input input) {
  return ChildLauncher::start(std::move(executor), program, args, extra_env, input);
}

ChildProcess::ChildProcess(asio::any_io_executor executor, int pid)
    : m_pid(pid), m_out(executor), m_err(executor) {}

ChildProcess::~ChildProcess() {
  close_input();
  kill_group();
  // The job is closed with the state, which ends anything of it still running.
  if (m_state && m_state->process) ::WaitForSingleObject(m_state->process.get(), 5000);
}

void ChildProcess::widen(asio::readable_pipe&) {}

void ChildProcess::kill_group() {
  if (m_state && m_state->job) ::TerminateJobObject(m_state->job.get(), 1);
}

void ChildProcess::send_input(std::string_view text) {
  if (m_input < 0) return;
  DWORD written = 0;
  // A few bytes into an empty pipe: never blocks. A child that has gone just misses them.
  ::WriteFile(reinterpret_cast<HANDLE>(m_input), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

void ChildProcess::close_input() {
  if (m_input >= 0) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(m_input, -1)));
}

std::optional<std::expected<ExitStatus, std::error_code>> ChildProcess::exit_status() {
  if (::WaitForSingleObject(m_state->process.get(), 0) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  if (!::GetExitCodeProcess(m_state->process.get(), &code)) return std::unexpected(last_error());
  return ExitStatus{.exited = true, .code = static_cast<int>(code)};
}

// The process handle is signalled when the child ends; waiting on it never blocks the runtime.
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), m_state->process.get(), ::GetCurrentProcess(),
                         &copy, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0))
    co_return std::unexpected(last_error());
  asio::windows::object_handle ended(co_await asio::this_coro::executor, copy);
  // A wait on a handle takes no per-operation cancellation, so the caller's is passed on by
  // hand: a run that times out stops waiting for a tool that runs on.
  asio::cancellation_slot slot = (co_await asio::this_coro::cancellation_state).slot();
  if (slot.is_connected()) slot.assign([&ended](asio::cancellation_type) { ended.cancel(); });
  auto [ec] = co_await ended.async_wait(asio::as_tuple(asio::use_awaitable));
  if (slot.is_connected()) slot.clear();
  if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  DWORD code = 0;
  if (!::GetExitCodeProcess(m_state->process.get(), &code)) co_return std::unexpected(last_error());
  co_return ExitStatus{.exited = true, .code = static_cast<int>(code)};
}

}  // namespace zelq
