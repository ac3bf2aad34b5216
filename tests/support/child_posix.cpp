#include "support/child.hpp"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "infra/process/child_process.hpp"

namespace zelq::test {

namespace {

// Starts `program` in a process group of its own with the file actions `actions` (which set up
// its standard streams) and every other descriptor closed, so that a helper that leaves a daemon
// behind (a simulated TV, nginx) does not keep the caller's pipes open. The error number, or 0.
int spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
          const EnvList& env, posix_spawn_file_actions_t& actions, pid_t& pid) {
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const std::string path = program.string();
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = merged_environment(env);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::string& input, const EnvList& env,
                      std::chrono::milliseconds limit) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  const int rc = spawn(program, args, env, actions, pid);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ChildResult result;
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    result.err = std::strerror(rc);
    return result;
  }

  std::size_t written = 0;
  int fds[3] = {in[1], out[0], err[0]};
  if (input.empty()) {
    ::close(fds[0]);
    fds[0] = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (fds[1] >= 0 || fds[2] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(-pid, SIGKILL);
      break;
    }
    pollfd polls[3];
    for (int i = 0; i < 3; ++i)
      polls[i] = {fds[i], static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
    ::poll(polls, 3, static_cast<int>(std::min<long>(left.count(), 1000)));
    if (fds[0] >= 0 && polls[0].revents) {
      const ssize_t n = ::write(fds[0], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        ::close(fds[0]);
        fds[0] = -1;
      }
    }
    for (int i = 1; i < 3; ++i) {
      if (fds[i] < 0 || !polls[i].revents) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        (i == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = result.timed_out ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return result;
}

BackgroundChild::BackgroundChild(const std::filesystem::path& program,
                                 const std::vector<std::string>& args, const EnvList& env,
                                 const std::filesystem::path& output) {
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = spawn(program, args, env, actions, m_pid);
  ::close(in[0]);
  m_input = in[1];
  if (rc != 0) {
    ::close(m_input);
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
  }
}

BackgroundChild::~BackgroundChild() {
  close_input();
  if (!m_status) {
    ::kill(-m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void BackgroundChild::write_input(std::string_view text) const {
  if (::write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot write to the child");
}

void BackgroundChild::close_input() {
  if (m_input >= 0) ::close(std::exchange(m_input, -1));
}

void BackgroundChild::signal(int sig) const {
  ::kill(m_pid, sig);
}

std::optional<int> BackgroundChild::wait(std::chrono::milliseconds limit) {
  if (!m_status) {
    eventually(
        [this] {
          int status = 0;
          if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
          return m_status.has_value();
        },
        limit);
  }
  return m_status;
}

std::vector<std::string> processes_running(const std::string& mark) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos
        || name == std::to_string(::getpid()))
      continue;
    auto slurp = [](const std::filesystem::path& file) {
      std::ifstream in(file, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string cmdline = slurp(entry.path() / "cmdline");
    const std::string environ_text = slurp(entry.path() / "environ");
    std::ranges::replace(cmdline, '\0', ' ');
    if (cmdline.find(mark) != std::string::npos || environ_text.find(mark) != std::string::npos)
      found.push_back(name + ": " + cmdline);
  }
  return found;
}

std::vector<std::string> processes_left_behind(const std::string& mark) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  auto found = processes_running(mark);
  while (!found.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    found = processes_running(mark);
  }
  return found;
}

}  // namespace zelq::test
