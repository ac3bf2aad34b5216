#include <string.h>
#include <windows.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

namespace asio = boost::asio;
namespace bp = boost::process::v2;

// On Windows the "process group" is a job object that kills every process in it when closed.
namespace {

HANDLE new_kill_on_close_job() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

std::vector<std::wstring> wide_environment(const EnvPairs& extra) {
  std::vector<std::wstring> out;
  for (const std::string& entry : merged_environment(extra)) {
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, entry.data(), static_cast<int>(entry.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, entry.data(), static_cast<int>(entry.size()), w.data(), n);
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace

std::vector<std::string> merged_environment(const EnvPairs& extra) {
  std::vector<std::string> current;
  for (const auto& kv : bp::environment::current()) current.push_back(kv.string());
  // Windows variable names ignore case.
  return merge_environment(std::move(current), extra, [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::_strnicmp(a.data(), b.data(), a.size()) == 0;
  });
}

struct ChildProcess::PlatformState {
  HANDLE job = nullptr;
  std::unique_ptr<bp::process> process;
  ~PlatformState() {
    if (job) ::CloseHandle(job);  // kills whatever is still in the job
  }
};

struct ChildLauncher {
  static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      asio::any_io_executor executor, const std::filesystem::path& program,
      const std::vector<std::string>& args, const EnvPairs& extra_env) {
    asio::readable_pipe out(executor), err(executor);
    bp::error_code ec;
    bp::process process(executor, ec, bp::filesystem::path(program.native()), args,
                        bp::process_stdio{nullptr, out, err},
                        bp::process_environment(wide_environment(extra_env)));
    if (ec)
      return std::unexpected(os_error_text(std::error_code(ec.value(), std::system_category())));
    std::unique_ptr<ChildProcess> child(new ChildProcess(executor, process.id()));
    child->m_state = std::make_unique<ChildProcess::PlatformState>();
    child->m_state->job = new_kill_on_close_job();
    ::AssignProcessToJobObject(child->m_state->job, process.native_handle());
    child->m_state->process = std::make_unique<bp::process>(std::move(process));
    child->m_out = std::move(out);
    child->m_err = std::move(err);
    return child;
  }
};

std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(
    asio::any_io_executor executor, const std::filesystem::path& program,
    const std::vector<std::string>& args, const EnvPairs& extra_env) {
  return ChildLauncher::start(std::move(executor), program, args, extra_env);
}

ChildProcess::ChildProcess(asio::any_io_executor executor, int pid)
    : m_pid(pid), m_out(executor), m_err(executor) {}

ChildProcess::~ChildProcess() {
  kill_group();
  m_state.reset();
}

void ChildProcess::kill_group() {
  if (m_state && m_state->job) ::TerminateJobObject(m_state->job, 1);
}

// Boost's own wait on Windows is a wait on the process handle; it does not block the runtime.
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  auto [ec, code] = co_await m_state->process->async_wait(asio::as_tuple(asio::use_awaitable));
  if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  co_return ExitStatus{.exited = true, .code = code};
}

}  // namespace zelq
