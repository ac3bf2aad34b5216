// The tool guard holds nothing of the program's: a pipe it kept open would keep a tool's reader
// from ever seeing the end of its output.
#include "infra/process/tool_guard.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zelq {
namespace {

namespace fs = std::filesystem;

// The guard: this process's child named zelq-tool-guard, or 0.
int find_guard() {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ..."
    const auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(zelq-tool-guard)") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid()) return std::stoi(entry.path().filename().string());
  }
  return 0;
}

std::size_t descriptors_of(int pid) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

// A descriptor above the open-file limit (opened before the limit was lowered, as a program's
// start-up may do) is closed in the guard like every other: it keeps only its socket.
TEST(ToolGuard, KeepsNoDescriptorOfTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int ends[2];
        if (::pipe(ends) != 0 || ::dup2(ends[1], 900) != 900) std::_Exit(2);
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 256;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(2);
        tool_guard::start();
        int guard = 0;
        std::size_t held = 0;
        // The guard closes what it holds right after it starts.
        for (int i = 0; i < 1000; ++i) {
          if (guard == 0) guard = find_guard();
          if (guard != 0 && (held = descriptors_of(guard)) == 1) std::_Exit(0);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fprintf(stderr, "guard %d holds %zu descriptors\n", guard, held);
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zelq
