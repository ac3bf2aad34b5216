// How long "check the TV" takes, from the call to the answer, with each brand's probes all at once:
//  - at an address where nothing answers (every packet dropped: the worst case, only the
//    check's own deadline ends it): it must end within 4.5 s;
//  - on the simulated television with everything answering (LG: its own ports, sshd, the key
//    server; Samsung: /api/v2/ and the debug port): it must end well under 0.5 s.
// Needs root (a network namespace of its own, the simulated televisions); without, it says so and
// measures nothing. --smoke runs each case once.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "infra/tv_check/tv_check.hpp"
#include "measure.hpp"
#include "support/lg_tv.hpp"
#include "support/netns.hpp"
#include "support/samsung_tv.hpp"

namespace {

using namespace zelq;
using namespace zelq::bench;
namespace asio = boost::asio;

// One check on an io_context of its own, on a thread inside `ns`; its wall time.
double timed_check(const test::NetNamespace& ns, const std::string& brand, const std::string& ip,
                   TvCheckReport& report) {
  double seconds = 0;
  ns.run([&] {
    asio::io_context io;
    auto done = asio::co_spawn(
        io, brand == "lg" ? tv_check::check_lg(ip) : tv_check::check_samsung(ip), asio::use_future);
    seconds = seconds_of([&] { io.run(); });
    report = done.get();
  });
  return seconds;
}

struct Case {
  const char* name;
  std::string brand, ip;
  double limit;     // seconds the check must end within
  bool all_passed;  // what the case must find, so that the time is of the right run
};

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = arguments_of(argc, argv);
  return run_benchmark([&] {
    if (!test::NetNamespace::available()) {
      std::printf("check_tv benchmark: needs root for a network namespace; nothing measured\n");
      return;
    }
    const test::NetNamespace ns;
    const test::LgTv lg(ns, "A1B2C3");
    const test::SamsungTv samsung(ns, test::NetNamespace::address);
    const std::vector<Case> cases = {
        {"LG, everything answers", "lg", test::LgTv::address, 0.5, true},
        {"Samsung, everything answers", "samsung", test::SamsungTv::address, 0.5, true},
        {"LG, nothing answers", "lg", test::NetNamespace::silent_address, 4.5, false},
        {"Samsung, nothing answers", "samsung", test::NetNamespace::silent_address, 4.5, false},
    };
    const int rounds = args.smoke ? 1 : 5;
    std::printf("%-30s %8s %8s %8s  %s\n", "check_tv", "median", "max", "limit", "rounds");
    bool over = false;
    for (const Case& c : cases) {
      std::vector<double> times;
      for (int i = 0; i < rounds; ++i) {
        TvCheckReport report;
        times.push_back(timed_check(ns, c.brand, c.ip, report));
        const bool passed = std::ranges::all_of(
            report.checks, [](const CheckFinding& f) { return f.status == CheckStatus::Passed; });
        if (passed != c.all_passed)
          throw std::runtime_error(std::string(c.name) + ": not the expected findings");
      }
      const double worst = *std::ranges::max_element(times);
      std::printf("%-30s %7.3fs %7.3fs %7.1fs  %d%s\n", c.name, median(times), worst, c.limit,
                  rounds, worst > c.limit ? "  OVER THE LIMIT" : "");
      over = over || worst > c.limit;
    }
    // A smoke run on a loaded machine shows only that the benchmark runs.
    if (over && !args.smoke) throw std::runtime_error("a check took longer than its limit");
  });
}
