// Starting children on Linux and macOS with posix_spawn: the C library's fast path (no copy of
// our address space), every descriptor but the three standard ones closed in the child, signal
// dispositions reset, and the child in a process group of its own.
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "infra/os/paths.hpp"
#include "infra/process/child_process.hpp"
#include "infra/process/tool_guard.hpp"

extern char** environ;

namespace zelq {

namespace asio = boost::asio;

namespace {

// Closes both ends of pipes that were not handed over.
struct PipePair {
  int fd[2] = {-1, -1};
  ~PipePair() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  int take_read() { return std::exchange(fd[0], -1); }
};

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

struct ChildProcess::PlatformState {};

std::vector<std::string> merged_environment(const EnvPairs& extra) {
  std::vector<std::string> current;
  for (char** e = environ; *e != nullptr; ++e) current.emplace_back(*e);
  return merge_environment(std::move(current), extra,
                           [](std::string_view a, std::string_view b) { return a == b; });
}

std::expected<std::unique_ptr<ChildProcess>, std::string> ChildProcess::start(
    asio::any_io_executor executor, const std::filesystem::path& program,
    const std::vector<std::string>& args, const EnvPairs& extra_env, Input input) {
  auto system_error = [](int e) {
    return os_error_text(std::error_code(e, std::system_category()));
  };
  tool_guard::start();  // before our pipes exist, so that the guard never holds them
  PipePair in, out, err;
  if (::pipe2(out.fd, O_CLOEXEC) != 0 || ::pipe2(err.fd, O_CLOEXEC) != 0)
    return std::unexpected(system_error(errno));
  // A socket rather than a pipe: writing to a child that has gone must not raise SIGPIPE.
  if (input == Input::Stream) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, in.fd) != 0)
      return std::unexpected(system_error(errno));
    for (int fd : in.fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#if defined(SO_NOSIGPIPE)
    const int one = 1;
    ::setsockopt(in.fd[1], SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  }

  SpawnSetup setup;
  if (input == Input::Null)
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&setup.actions, in.fd[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, out.fd[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err.fd[1], STDERR_FILENO);
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef __APPLE__
  flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;  // only what the file actions name survives
#else
  // Descriptors another thread opened without close-on-exec must not leak into the tool.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
  posix_spawnattr_setflags(&setup.attributes, flags);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&setup.attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &signals);

  const std::string path = program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  std::vector<char*> envp;
  if (!extra_env.empty()) {
    env = merged_environment(extra_env);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(),
                               extra_env.empty() ? environ : envp.data());
  if (rc != 0) return std::unexpected(system_error(rc));
  tool_guard::watch(pid);

  std::unique_ptr<ChildProcess> child(new ChildProcess(executor, pid));
  child->m_out.assign(out.take_read());
  child->m_err.assign(err.take_read());
  if (input == Input::Stream) child->m_input = std::exchange(in.fd[1], -1);
  return child;  // the write ends close with `out` and `err`, the child's input end with `in`
}

ChildProcess::ChildProcess(asio::any_io_executor executor, int pid)
    : m_pid(pid), m_out(executor), m_err(executor) {}

ChildProcess::~ChildProcess() {
  close_input();
  kill_group();
  tool_guard::unwatch(m_pid);
  // SIGKILL was sent: this returns as soon as the kernel has torn the child down.
  while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::optional<std::expected<ExitStatus, std::error_code>> ChildProcess::exit_status() {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == EINTR) return std::nullopt;
    return std::unexpected(std::error_code(errno, std::system_category()));
  }
  if (info.si_pid != m_pid) return std::nullopt;  // still running
  ExitStatus exit;
  exit.exited = info.si_code == CLD_EXITED;
  exit.code = exit.exited ? info.si_status : -1;
  return exit;
}

void ChildProcess::send_input(std::string_view text) {
  if (m_input < 0) return;
#if defined(MSG_NOSIGNAL)
  constexpr int flags = MSG_NOSIGNAL;
#else
  constexpr int flags = 0;  // macOS: the socket has SO_NOSIGPIPE
#endif
  while (!text.empty()) {
    const ssize_t n = ::send(static_cast<int>(m_input), text.data(), text.size(), flags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ChildProcess::close_input() {
  if (m_input >= 0) ::close(static_cast<int>(std::exchange(m_input, -1)));
}

void ChildProcess::widen([[maybe_unused]] asio::readable_pipe& pipe) {
#if defined(F_SETPIPE_SZ)
  ::fcntl(pipe.native_handle(), F_SETPIPE_SZ, 1 << 20);  // the most an unprivileged program gets
#endif
}

void ChildProcess::kill_group() {
  // The child is not reaped before the destructor, so neither its id nor its group's can have
  // been given to another process.
  ::kill(-m_pid, SIGKILL);
  ::kill(m_pid, SIGKILL);
}

}  // namespace zelq
