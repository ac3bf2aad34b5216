// What every benchmark measures with: wall time, medians, the process's peak memory, and a bare
// posix_spawn + waitpid to compare our runners with; and what each one's main reads and says.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace zelq::bench {

// A benchmark's arguments: whether `--smoke` is among them (run once at a small size, which shows
// that it still runs and measures nothing), and the others in order.
struct Arguments {
  bool smoke = false;
  std::vector<std::string_view> others;
};

inline Arguments arguments_of(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--smoke")
      args.smoke = true;
    else
      args.others.push_back(arg);
  }
  return args;
}

// Runs a benchmark's body; its exit status: 1, having said why, when the body threw.
inline int run_benchmark(auto&& body) {
  try {
    body();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
}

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

// Throws when the program cannot start or does not exit with 0: a comparison that timed a
// failure would measure nothing.
inline void spawn_and_wait(const char* program, std::vector<const char*> argv) {
  argv.insert(argv.begin(), program);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, program, nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    throw std::runtime_error(std::string("posix_spawn failed: ") + program);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(std::string(program) + " failed");
}

}  // namespace zelq::bench
