// Runs a program of ours the way a user or a script would: argv, extra environment, text on its
// standard input, both outputs captured, and a time limit after which it is killed.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelq::test {

struct ChildResult {
  int exit_code = -1;  // -1 when killed at the time limit
  std::string out;
  std::string err;
  bool timed_out = false;
};

using EnvList = std::vector<std::pair<std::string, std::string>>;

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::string& input, const EnvList& env = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(60));

// A program of ours left running in the background, as a user's would be, so that a test can
// signal or kill it mid-way. Its standard input stays open until close_input(); its standard
// output and error go to `output`. Its process group is killed when the object goes.
class BackgroundChild {
 public:
  BackgroundChild(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const EnvList& env, const std::filesystem::path& output);
  ~BackgroundChild();
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;

  int pid() const { return m_pid; }
  void write_input(std::string_view text) const;
  void close_input();
  void signal(int sig) const;
  // Its wait status once it has ended, waiting up to `limit`; nullopt while it still runs.
  std::optional<int> wait(std::chrono::milliseconds limit);

 private:
  int m_pid = -1;
  int m_input = -1;
  std::optional<int> m_status;
};

// Waits up to `limit` for `ready` to become true, looking again every few milliseconds.
bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit);

// Processes whose command line or environment mention `mark` (a test's own folder), as
// "pid: command line" each (arguments separated by blanks).
std::vector<std::string> processes_running(const std::string& mark);

// processes_running(mark) once they had time to go: what a test left running. A process killed
// a moment ago may not have been scheduled to die yet on a loaded machine, so those found are
// given up to 20 seconds to go.
std::vector<std::string> processes_left_behind(const std::string& mark);

// The lines of `text`, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace zelq::test
