#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/process/v2/environment.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>

#include "infra/child_process.hpp"

extern char** environ;

namespace zelq {

namespace asio = boost::asio;
namespace bp = boost::process::v2;

namespace {

// Runs in the child between fork and exec, after the standard streams are in place.
struct OwnGroupAndParentDeath {
  template <class Launcher>
  bp::error_code on_exec_setup(Launcher&, const bp::filesystem::path&, const char* const*) {
    // Boost 1.81 leaves the original pipe descriptors (and others below its error pipe) open in
    // the child: a tool's own children would then hold our pipes even after closing their
    // standard streams. Only 0, 1 and 2 survive the exec.
    for (int fd = 3; fd < 4096; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::setpgid(0, 0);
    return {};
  }
};

}  // namespace

std::vector<std::string> merged_environment(const EnvPairs& extra) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const std::string_view name = entry.substr(0, entry.find('='));
    bool overridden = false;
    for (const auto& [k, v] : extra) overridden = overridden || k == name;
    if (!overridden) out.emplace_back(entry);
  }
  // Later pairs win over earlier ones with the same name.
  for (std::size_t i = 0; i < extra.size(); ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < extra.size(); ++j)
      later = later || extra[j].first == extra[i].first;
    if (!later) out.push_back(extra[i].first + "=" + extra[i].second);
  }
  return out;
}

struct ChildProcess::PlatformState {};

struct ChildLauncher {
  static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      asio::any_io_executor executor, const std::filesystem::path& program,
      const std::vector<std::string>& args, const EnvPairs& extra_env) {
    asio::readable_pipe out(executor), err(executor);
    bp::default_process_launcher launcher;
    bp::error_code ec;
    bp::process process =
        launcher(executor, ec, bp::filesystem::path(program.native()), args,
                 bp::process_stdio{nullptr, out, err},
                 bp::process_environment(merged_environment(extra_env)), OwnGroupAndParentDeath{});
    if (ec) {
      // A child whose exec failed has already exited; reap it.
      if (launcher.pid > 0) ::waitpid(launcher.pid, nullptr, 0);
      return std::unexpected(os_error_text(std::error_code(ec.value(), std::system_category())));
    }
    const int pid = process.id();
    process.detach();  // waiting and killing are ours (see wait())
    std::unique_ptr<ChildProcess> child(new ChildProcess(executor, pid));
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
  if (!m_reaped) {
    // SIGKILL was sent: this returns as soon as the kernel has torn the child down.
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

void ChildProcess::kill_group() {
  // The group outlives the child while any member lives, so its id is never reused meanwhile.
  ::kill(-m_pid, SIGKILL);
  if (!m_reaped) ::kill(m_pid, SIGKILL);
}

// macOS has no pidfd; the exit is polled without ever blocking the runtime.
asio::awaitable<std::expected<ExitStatus, std::error_code>> ChildProcess::wait() {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    int status = 0;
    const int r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      m_reaped = true;
      ExitStatus exit;
      exit.exited = WIFEXITED(status);
      exit.code = exit.exited ? WEXITSTATUS(status) : -1;
      co_return exit;
    }
    if (r < 0 && errno != EINTR) co_return std::unexpected(std::error_code(errno, std::system_category()));
    timer.expires_after(std::chrono::milliseconds(10));
    auto [ec] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::unexpected(std::error_code(ec.value(), std::system_category()));
  }
}

}  // namespace zelq
