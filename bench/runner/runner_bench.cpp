// The tool runner's cost, side by side with the bare system calls in one run:
//  - per run, run_tool of /bin/true vs posix_spawn + waitpid of /bin/true;
//  - capturing 200 MB of output vs `cat` copying the same stream into /dev/null.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "infra/lg/webos_tools.hpp"
#include "infra/process/tool_runner.hpp"
#include "measure.hpp"

namespace {

constexpr int spawns = 300;
using namespace zelq;
using namespace zelq::bench;
namespace asio = boost::asio;

std::expected<std::string, std::string> run(const char* program, std::vector<std::string> args) {
  asio::io_context io;
  auto f = asio::co_spawn(
      io, webos_tools::run(program, std::move(args), {}, {}, std::chrono::minutes(5)),
      asio::use_future);
  io.run();
  return f.get();
}

}  // namespace

int main() {
  constexpr int rounds = 5;
  std::vector<double> ours, bare;
  for (int r = 0; r < rounds; ++r) {
    // One runtime for all runs, as in the program.
    ours.push_back(seconds_of([] {
                     asio::io_context io;
                     auto f = asio::co_spawn(
                         io,
                         []() -> asio::awaitable<void> {
                           for (int i = 0; i < spawns; ++i) {
                             const ToolLimits limits{.overall = std::chrono::minutes(1)};
                             auto r = co_await run_tool("/bin/true", {}, {}, limits);
                             if (!r || !r->exit.success())
                               throw std::runtime_error("/bin/true failed");
                           }
                         },
                         asio::use_future);
                     io.run();
                     f.get();
                   })
                   / spawns);
    bare.push_back(seconds_of([] {
                     for (int i = 0; i < spawns; ++i) spawn_and_wait("/bin/true", {});
                   })
                   / spawns);
  }
  std::printf("one run of /bin/true (median of %d rounds of %d)\n", rounds, spawns);
  std::printf("  run_tool                  %7.3f ms\n", median(ours) * 1e3);
  std::printf("  posix_spawn + waitpid     %7.3f ms\n", median(bare) * 1e3);
  std::printf("  ratio %.2f\n", median(ours) / median(bare));

  const std::string bytes = "200000000";
  std::vector<double> capture, cat;
  for (int r = 0; r < rounds; ++r) {
    capture.push_back(seconds_of([&] {
      auto text = run("/usr/bin/head", {"-c", bytes, "/dev/zero"});
      if (!text || text->size() != 200'000'000) throw std::runtime_error("capture failed");
    }));
    cat.push_back(seconds_of([&] {
      spawn_and_wait("/bin/sh", {"-c", "head -c 200000000 /dev/zero | cat > /dev/null"});
    }));
  }
  std::printf("200 MB of output (median of %d)\n", rounds);
  std::printf("  webos_tools::run          %7.3f s  %6.0f MB/s\n", median(capture),
              200 / median(capture));
  std::printf("  head | cat > /dev/null    %7.3f s  %6.0f MB/s\n", median(cat), 200 / median(cat));
  std::printf("  speed ratio %.2f\n", median(cat) / median(capture));
  return 0;
}
