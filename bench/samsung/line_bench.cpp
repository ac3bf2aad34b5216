// The Samsung runner's line throughput: a tool printing a million short lines to standard error,
// side by side with `wc -l` reading the same output from a pipe, and the memory it takes.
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

int main() {
  constexpr int rounds = 5;
  const std::string tool = ZELQ_PRINT_LINES_EXE;
  zelq::samsung::SamsungCli cli{tool, "/tmp"};
  std::vector<double> ours, wc;
  std::size_t lines_seen = 0, bytes = 0;
  const long rss_before = peak_rss_kib();
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(seconds_of([&] {
      boost::asio::io_context io;
      std::size_t count = 0;
      zelq::LineCallback on_line = [&count](std::string_view) {
        ++count;
        return false;
      };
      auto f = boost::asio::co_spawn(
          io, cli.run({"1000000"}, std::chrono::minutes(5), std::nullopt, on_line),
          boost::asio::use_future);
      io.run();
      auto out = f.get();
      if (!out || !out->success) throw std::runtime_error("run failed");
      lines_seen = count;
      bytes = out->stderr_text.size();
    }));
    const std::string script = "'" + tool + "' 1000000 2>&1 >/dev/null | wc -l > /dev/null";
    wc.push_back(seconds_of([&] { spawn_and_wait("/bin/sh", {"-c", script.c_str()}); }));
  }
  const long rss_after = peak_rss_kib();
  std::printf("a tool printing 1,000,000 lines to standard error (median of %d)\n", rounds);
  std::printf("  SamsungCli::run   %7.3f s  %5.2f M lines/s  (%zu lines, %zu bytes kept)\n",
              median(ours), 1.0 / median(ours), lines_seen, bytes);
  std::printf("  wc -l from a pipe %7.3f s  %5.2f M lines/s\n", median(wc), 1.0 / median(wc));
  std::printf("  speed ratio %.2f; peak RSS %ld KiB before, %ld KiB after (output %zu KiB)\n",
              median(wc) / median(ours), rss_before, rss_after, bytes / 1024);
  return 0;
}
