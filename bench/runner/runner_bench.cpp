// The tool runner's cost, side by side with the bare system calls in one run:
//  - per run, run_tool of /bin/true vs posix_spawn + waitpid of /bin/true;
//  - a tool printing 200 MB of lines: run_tool drains all of it at pipe speed and keeps its
//    bounded head and tail (not the 200 MB), vs `cat` copying the same stream into /dev/null;
//    with the memory that costs. On a two-core virtual machine a single round of either reader
//    falls into one of two modes about twice apart (where the scheduler puts the three processes
//    of the pipeline), so five rounds decide nothing: the capture takes 25, alternating, and
//    shows their spread.
// Usage: zelq-bench-runner [spawn|capture] [--smoke] (both parts without a part named). --smoke
// runs each part once at a small size: it shows that the benchmark still runs, and measures
// nothing.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "infra/process/tool_runner.hpp"
#include "measure.hpp"

namespace {

struct Sizes {
  int rounds;             // of the spawn comparison
  int spawns;             // runs of /bin/true in each of its rounds
  int capture_rounds;     // of the capture comparison
  std::uint64_t printed;  // bytes the tool prints in each of those
};
constexpr Sizes full{5, 300, 25, 200'000'000};
constexpr Sizes smoke{1, 10, 1, 1'000'000};

using namespace zelq;
using namespace zelq::bench;
namespace asio = boost::asio;

// `spawns` runs of /bin/true one after another, on one runtime as in the program.
asio::awaitable<void> run_true(int spawns) {
  for (int i = 0; i < spawns; ++i) {
    const ToolLimits limits{.overall = std::chrono::minutes(1)};
    auto r = co_await run_tool("/bin/true", {}, {}, limits);
    if (!r || !r->exit.success()) throw std::runtime_error("/bin/true failed");
  }
}

void spawn_figures(const Sizes& sizes) {
  const int spawns = sizes.spawns;
  std::vector<double> ours, bare;
  for (int r = 0; r < sizes.rounds; ++r) {
    ours.push_back(seconds_of([spawns] {
                     asio::io_context io;
                     auto f = asio::co_spawn(io, run_true(spawns), asio::use_future);
                     io.run();
                     f.get();
                   })
                   / spawns);
    bare.push_back(seconds_of([spawns] {
                     for (int i = 0; i < spawns; ++i) spawn_and_wait("/bin/true", {});
                   })
                   / spawns);
  }
  std::printf("one run of /bin/true (median of %d rounds of %d)\n", sizes.rounds, spawns);
  std::printf("  run_tool                  %7.3f ms\n", median(ours) * 1e3);
  std::printf("  posix_spawn + waitpid     %7.3f ms\n", median(bare) * 1e3);
  std::printf("  ratio %.2f\n", median(ours) / median(bare));
}

void capture_figures(const Sizes& sizes) {
  const std::uint64_t printed = sizes.printed;
  // Lines of 64 bytes, as a tool prints them, from one writer for both readers.
  const std::string lines =
      "yes 0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklm | head -c "
      + std::to_string(printed);
  const long rss_before = peak_rss_kib();
  std::vector<double> ours, cat;
  std::size_t kept = 0;
  std::uint64_t dropped = 0;
  for (int r = 0; r < sizes.capture_rounds; ++r) {
    ours.push_back(seconds_of([&] {
      asio::io_context io;
      const ToolLimits limits{.overall = std::chrono::minutes(5)};
      auto f = asio::co_spawn(io, run_tool("/bin/sh", {"-c", lines}, {}, limits), asio::use_future);
      io.run();
      auto out = f.get();
      if (!out || out->out.size() + out->out_dropped != printed)
        throw std::runtime_error("not all of it drained");
      kept = out->out.size();
      dropped = out->out_dropped;
    }));
    cat.push_back(seconds_of([&] {
      const std::string script = lines + " | cat > /dev/null";
      spawn_and_wait("/bin/sh", {"-c", script.c_str()});
    }));
  }
  const long rss_after = peak_rss_kib();
  const double mb = static_cast<double>(printed) / 1e6;
  std::printf("a tool printing %.0f MB (median of %d; quartiles)\n", mb, sizes.capture_rounds);
  std::printf(
      "  run_tool, draining it     %7.3f s  %6.0f MB/s  (%.3f–%.3f s; kept %zu KiB, dropped "
      "%llu)\n",
      median(ours), mb / median(ours), quantile(ours, 0.25), quantile(ours, 0.75), kept / 1024,
      static_cast<unsigned long long>(dropped));
  std::printf("  | cat > /dev/null          %7.3f s  %6.0f MB/s  (%.3f–%.3f s)\n", median(cat),
              mb / median(cat), quantile(cat, 0.25), quantile(cat, 0.75));
  std::printf("  speed ratio %.2f; peak RSS %ld KiB before, %ld KiB after (%ld KiB more)\n",
              median(cat) / median(ours), rss_before, rss_after, rss_after - rss_before);
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = arguments_of(argc, argv);
  const std::string_view part = args.others.empty() ? "" : args.others.front();
  if (args.others.size() > 1 || (!part.empty() && part != "spawn" && part != "capture")) {
    std::fprintf(stderr, "usage: zelq-bench-runner [spawn|capture] [--smoke]\n");
    return 2;
  }
  const Sizes& sizes = args.smoke ? smoke : full;
  return run_benchmark([&] {
    if (part.empty() || part == "spawn") spawn_figures(sizes);
    if (part.empty() || part == "capture") capture_figures(sizes);
  });
}
