// One child process as both tool runners use it: started directly (no shell) with the inherited
// environment plus overrides, standard input the null device (or a stream we write to), standard
// output and standard error on two pipes, in a process group of its own. Whatever happens, the child
// and anything it started in its group are killed and reaped when the ChildProcess goes away,
// and the tool guard kills them if the program ends before that.
#pragma once

#include <cstdint>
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
  enum class Input {
    Null,    // the child reads the null device
    Stream,  // the child reads what send_input() writes, until close_input() or our end
  };

  // Starts `program`. The failure is the system's error text (os_error_text).
  static std::expected<std::unique_ptr<ChildProcess>, std::string> start(
      boost::asio::any_io_executor executor, const std::filesystem::path& program,
      const std::vector<std::string>& args, const EnvPairs& extra_env,
      Input input = Input::Null);

  ~ChildProcess();  // kills the group, then reaps the child
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  boost::asio::readable_pipe& out() { return m_out; }
  boost::asio::readable_pipe& err() { return m_err; }

  // Completes when the child has exited. Cancellable. The runtime is never blocked while
  // waiting. The child is reaped only by the destructor, after its group was killed: until then
  // its id, and so its group's, cannot be taken by another process.
  boost::asio::awaitable<std::expected<ExitStatus, std::error_code>> wait();

  // The exit status once the child has exited, never blocking and without reaping it; nothing
  // while it still runs.
  std::optional<std::expected<ExitStatus, std::error_code>> exit_status();

  // SIGKILL to the child's whole process group (its own children included).
  void kill_group();

  // For an output that turns out to be large: lets its pipe hold more, so that it comes in fewer,
  // larger pieces and the child waits on it less often (Linux; elsewhere nothing changes). A
  // pipe that cannot be widened stays as it is.
  static void widen(boost::asio::readable_pipe& pipe);

  // With Input::Stream: writes a few bytes (at most a few KiB, so this never blocks) to the
  // child's standard input; a child that stopped reading just misses them. Then, or without
  // writing, ends its input.
  void send_input(std::string_view text);
  void close_input();

  int pid() const { return m_pid; }

 private:
  ChildProcess(boost::asio::any_io_executor executor, int pid);

  struct PlatformState;  // what one operating system needs besides the pid

  int m_pid;
  std::intptr_t m_input = -1;  // our end of the child's standard input, with Input::Stream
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
