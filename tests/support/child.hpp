// Runs a program of ours the way a user or a script would: argv, extra environment, text on its
// standard input, both outputs captured, and a time limit after which it is killed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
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

// Processes whose command line or environment mention `mark` (a test's own folder): what a test
// left running. "pid: command line" each. A process killed a moment ago may not have been
// scheduled to die yet on a loaded machine, so those found are given a few seconds to go.
std::vector<std::string> processes_left_behind(const std::string& mark);

// The lines of `text`, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace zelq::test
