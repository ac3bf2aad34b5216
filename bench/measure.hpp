// What every benchmark measures with: wall time, medians, the process's peak memory, and a bare
// posix_spawn + waitpid to compare our runners with.
#pragma once

#include <algorithm>
#include <chrono>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace zelq::bench {

inline double seconds_of(auto&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> xs) {
  std::ranges::sort(xs);
  return xs[xs.size() / 2];
}

// The value a fraction `q` of the samples lies below (nearest rank).
inline double quantile(std::vector<double> xs, double q) {
  std::ranges::sort(xs);
  return xs[static_cast<std::size_t>(q * static_cast<double>(xs.size() - 1) + 0.5)];
}

// The peak resident set of this process so far (VmHWM), in KiB; -1 when unknown.
inline long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

inline void spawn_and_wait(const char* program, std::vector<const char*> argv) {
  argv.insert(argv.begin(), program);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program, nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    throw std::runtime_error("posix_spawn failed");
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace zelq::bench
