// One child process as both tool runners use it: started directly (no shell) with the inherited
// environment plus overrides, standard input the null device, standard output and standard
// error on two pipes, in a process group of its own. Whatever happens, the child and anything
// it started in its group are killed and reaped when the ChildProcess goes away.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/readable_pipe.hpp>

namespace zelq {

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

struct ExitStatus {
  bool exited = false;  // ended normally (not by a signal)
  int code = -1;        // the exit code when `exited`
  bool success() const { return exited && code == 0; }
};

// "No such file or directory (os error 2)": the system's text with its error number.
std::string os_error_text(const std::error_code& ec);

class ChildProcess {
 public:
  // Starts `program`. The failure is the system's error text (os_error_text).
  static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      boost::asio::any_io_executor executor, const std::filesystem::path& program,
      const std::vector<std::string>& args, const EnvPairs& extra_env);

  ~ChildProcess();  // kills the group, reaps the child if nobody did
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  boost::asio::readable_pipe& out() { return m_out; }
  boost::asio::readable_pipe& err() { return m_err; }

  // Completes when the child has exited (and has been reaped). Cancellable. The runtime is
  // never blocked while waiting.
  boost::asio::awaitable<std::expected<ExitStatus, std::error_code>> wait();

  // SIGKILL to the child's whole process group (its own children included).
  void kill_group();

  int pid() const { return m_pid; }

 private:
  ChildProcess(boost::asio::any_io_executor executor, int pid);

  struct PlatformState;  // what one operating system needs besides the pid

  // Reaps the child if it has exited, never blocking; nothing while it still runs.
  std::optional<std::expected<ExitStatus, std::error_code>> try_reap();

  int m_pid;
  bool m_reaped = false;
  boost::asio::readable_pipe m_out, m_err;
  std::unique_ptr<PlatformState> m_state;
  friend struct ChildLauncher;
};

// The environment of a child: ours, with `extra` set on top (later pairs win).
std::vector<std::string> merged_environment(const EnvPairs& extra);

// The rule behind merged_environment, for the platform files: `current` holds "NAME=value"
// entries and `same_name` compares names as the system does.
std::vector<std::string> merge_environment(std::vector<std::string> current, const EnvPairs& extra,
                                           bool (*same_name)(std::string_view, std::string_view));

}  // namespace zelq
