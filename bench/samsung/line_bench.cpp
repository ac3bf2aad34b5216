// The Samsung runner's line throughput: a tool printing a million short lines (22 MB) to standard
// error, side by side with `wc -l` reading the same output from a pipe; the memory the run takes
// beside what it keeps of the output (its head and tail); and that memory again for a tool
// printing ten times as much, which must not grow with it.
// Usage: zelq-bench-lines [--smoke]. --smoke runs it once with 10,000 lines: it shows that the
// benchmark still runs, and measures nothing.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "infra/samsung/samsung_cli.hpp"
#include "measure.hpp"

using namespace zelq::bench;

namespace {

const std::string tool = ZELQ_PRINT_LINES_EXE;

struct Seen {
  std::size_t lines = 0;  // reached the line callback
  std::size_t kept = 0;   // bytes of standard error kept
};

Seen run(long lines) {
  zelq::samsung::SamsungCli cli{tool, "/tmp"};
  boost::asio::io_context io;
  Seen seen;
  zelq::LineCallback on_line = [&seen](std::string_view) {
    ++seen.lines;
    return false;
  };
  auto f = boost::asio::co_spawn(
      io, cli.run({std::to_string(lines)}, std::chrono::minutes(5), std::nullopt, on_line),
      boost::asio::use_future);
  io.run();
  auto out = f.get();
  if (!out || !out->success) throw std::runtime_error("run failed");
  if (seen.lines != static_cast<std::size_t>(lines))
    throw std::runtime_error(std::to_string(seen.lines) + " lines seen of "
                             + std::to_string(lines));
  seen.kept = out->stderr_text.size();
  return seen;
}

struct Sizes {
  int rounds;
  long lines;  // printed in each round
};
constexpr Sizes full{5, 1'000'000};
constexpr Sizes smoke{1, 10'000};

void figures(const Sizes& sizes) {
  const int rounds = sizes.rounds;
  const long lines = sizes.lines;
  std::vector<double> ours, wc;
  Seen seen;
  const long rss_before = peak_rss_kib();
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(seconds_of([&] { seen = run(lines); }));
    const std::string script =
        "'" + tool + "' " + std::to_string(lines) + " 2>&1 >/dev/null | wc -l > /dev/null";
    wc.push_back(seconds_of([&] { spawn_and_wait("/bin/sh", {"-c", script.c_str()}); }));
  }
  const long rss_after = peak_rss_kib();
  const double million = static_cast<double>(lines) / 1e6;
  std::printf("a tool printing %ld lines to standard error (median of %d)\n", lines, rounds);
  std::printf("  SamsungCli::run   %7.3f s  %5.2f M lines/s  (%zu lines seen, %zu KiB kept)\n",
              median(ours), million / median(ours), seen.lines, seen.kept / 1024);
  std::printf("  wc -l from a pipe %7.3f s  %5.2f M lines/s\n", median(wc), million / median(wc));
  std::printf("  speed ratio %.2f\n", median(wc) / median(ours));
  std::printf("  peak RSS %ld KiB before, %ld KiB after: %ld KiB more, %.2f times what is kept\n",
              rss_before, rss_after, rss_after - rss_before,
              static_cast<double>(rss_after - rss_before) / static_cast<double>(seen.kept / 1024));
  const Seen ten_times = run(10 * lines);
  std::printf("  ten times the lines (%zu seen): peak RSS %ld KiB\n", ten_times.lines,
              peak_rss_kib());
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = arguments_of(argc, argv);
  if (!args.others.empty()) {
    std::fprintf(stderr, "usage: zelq-bench-lines [--smoke]\n");
    return 2;
  }
  return run_benchmark([&] { figures(args.smoke ? smoke : full); });
}
