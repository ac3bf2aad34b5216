/*
 * Checks how download progress reports are paced. A Throttle lets at most one report through per
 * interval. The listener reports the start at once and then passes chunk reports through such a
 * throttle. At the end it adds the final count unless that count was just reported. The file also
 * checks the JSON wire form of a DownloadCount, whose total is null when none was announced.
 */
#include "infra/release/download_progress.hpp"

#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "infra/runtime/throttle.hpp"

namespace zelq {
namespace {

using namespace std::chrono_literals;

// Times are offsets from a default-constructed time point, so no real clock is read. The interval
// counts from the last report that passed, not from the last one asked: 450ms passes, so 540ms
// fails because only 90ms have gone by, and 550ms passes.
TEST(Throttle, LetsOneReportThroughPerInterval) {
  const Throttle::Clock::time_point t0{};
  Throttle throttle(100ms);
  struct Step {
    std::chrono::milliseconds at;
    bool passes;
  };
  // The first passes at once; each later one only a whole interval after the last that passed.
  const Step steps[] = {{0ms, true},    {1ms, false},   {99ms, false}, {100ms, true},
                        {150ms, false}, {199ms, false}, {200ms, true}, {450ms, true},
                        {540ms, false}, {550ms, true}};
  for (const Step& s : steps) EXPECT_EQ(throttle.pass(t0 + s.at), s.passes) << s.at.count();
}

// Keeps every report the listener sends, in order, so a test can compare the whole sequence.
struct Recorded {
  std::vector<DownloadCount> reports;
  http::ProgressListener listener(Throttle::Clock::duration interval) {
    return release::paced_download_listener(
        [this](const DownloadCount& c) { reports.push_back(c); }, interval);
  }
};

TEST(PacedDownloadListener, AtOnceAtTheStartThenPacedAndTheFinalCountAtTheEnd) {
  Recorded r;
  auto l = r.listener(1h);  // nothing between the first and the last
  l.on_start(3000);
  for (int i = 0; i < 3; ++i) l.on_chunk(1000);
  // With a one-hour interval, the three chunks arriving at once are all held back; only on_start's
  // {0, 3000} has gone out.
  EXPECT_EQ(r.reports, (std::vector<DownloadCount>{{0, 3000}}));
  l.on_end();
  EXPECT_EQ(r.reports, (std::vector<DownloadCount>{{0, 3000}, {3000, 3000}}));
}

TEST(PacedDownloadListener, EveryPieceWhenTheIntervalAllowsAndNoRepeatAtTheEnd) {
  Recorded r;
  auto l = r.listener(0ms);
  l.on_start(std::nullopt);
  l.on_chunk(5);
  l.on_chunk(7);
  l.on_end();
  // With a zero interval every chunk passes. Since 12 was already reported, on_end adds nothing.
  EXPECT_EQ(r.reports,
            (std::vector<DownloadCount>{{0, std::nullopt}, {5, std::nullopt}, {12, std::nullopt}}));
}

TEST(PacedDownloadListener, ATransferCutShortEndsWithWhatArrived) {
  Recorded r;
  auto l = r.listener(1h);
  l.on_start(10'000);
  l.on_chunk(4096);
  l.on_end();
  ASSERT_FALSE(r.reports.empty());
  // Only 4096 of the announced 10,000 bytes arrived; the last report keeps the announced total
  // beside what actually arrived.
  EXPECT_EQ(r.reports.back(), (DownloadCount{4096, 10'000}));
}

TEST(DownloadCount, WireFormHasANullTotalWhenNoneWasAnnounced) {
  EXPECT_EQ(json::dump_compact(json::Json(DownloadCount{12, 30})), R"({"received":12,"total":30})");
  EXPECT_EQ(json::dump_compact(json::Json(DownloadCount{12, std::nullopt})),
            R"({"received":12,"total":null})");
}

}  // namespace
}  // namespace zelq
