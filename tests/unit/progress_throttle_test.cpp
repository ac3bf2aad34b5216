// How often a transfer's progress is passed on: the first piece at once, then at most once per
// interval, the last always, and the reported sizes adding up to everything received.
#include "infra/http/progress_throttle.hpp"

#include <gtest/gtest.h>

namespace zelq::http {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressThrottle::Clock;

struct Reports {
  std::vector<std::pair<std::size_t, std::size_t>> seen;  // since the last report, in all
  ProgressThrottle::Report sink() {
    return [this](std::size_t since_last, std::size_t received) {
      seen.emplace_back(since_last, received);
    };
  }
};

TEST(ProgressThrottle, PassesOnAtMostOncePerIntervalAndTheRestAtTheEnd) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> pieces;  // when, how many
    std::vector<std::pair<std::size_t, std::size_t>> reports;
  };
  const std::vector<Case> cases = {
      {"one piece", {{0ms, 10}}, {{10, 10}}},
      {"a burst within one interval",
       {{0ms, 1}, {10ms, 1}, {20ms, 1}, {99ms, 1}},
       {{1, 1}, {3, 4}}},
      {"pieces further apart than the interval",
       {{0ms, 5}, {100ms, 5}, {250ms, 5}},
       {{5, 5}, {5, 10}, {5, 15}}},
      {"the end reports only what is held back", {{0ms, 5}, {150ms, 5}}, {{5, 5}, {5, 10}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    Reports r;
    ProgressThrottle throttle(r.sink(), 100ms);
    const Clock::time_point start{};
    for (const auto& [at, bytes] : c.pieces) throttle.add(bytes, start + at);
    throttle.finish();
    EXPECT_EQ(r.seen, c.reports) << c.name;
  }
}

TEST(ProgressThrottle, AMillionOneBytePiecesInASecondMakeAboutTenReports) {
  Reports r;
  ProgressThrottle throttle(r.sink());
  const Clock::time_point start{};
  constexpr std::size_t pieces = 1'000'000;
  for (std::size_t i = 0; i < pieces; ++i) throttle.add(1, start + i * 1us);
  throttle.finish();
  EXPECT_LE(r.seen.size(), 12u);
  std::size_t sum = 0;
  for (const auto& [since_last, received] : r.seen) sum += since_last;
  EXPECT_EQ(sum, pieces);
  EXPECT_EQ(r.seen.back().second, pieces);
}

}  // namespace
}  // namespace zelq::http
