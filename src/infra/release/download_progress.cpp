/*
 * Builds an HTTP progress listener's three callbacks around one shared Pace, which the lambdas'
 * shared pointers keep alive. Start records the announced total and each chunk adds its bytes.
 * Either one reports only when the throttle passes.
 */
#include "infra/release/download_progress.hpp"

#include <memory>

namespace zelq::release {

namespace {

// Touched only on the transfer's thread, one callback after another.
struct Pace {
  DownloadReport report;
  Throttle throttle;
  DownloadCount count;
  std::optional<DownloadCount> last_sent;

  void send() {
    last_sent = count;
    report(count);
  }
};

}  // namespace

http::ProgressListener paced_download_listener(DownloadReport report,
                                               Throttle::Clock::duration interval) {
  auto pace = std::make_shared<Pace>(Pace{std::move(report), Throttle(interval), {}, {}});
  return http::ProgressListener{
      .on_start =
          [pace](std::optional<std::size_t> length) {
            pace->count.total = length;
            if (pace->throttle.pass()) pace->send();
          },
      .on_chunk =
          [pace](std::size_t chunk) {
            pace->count.received += chunk;
            if (pace->throttle.pass()) pace->send();
          },
      .on_end =
          [pace] {
            // Sends only a count that has not gone out yet. With nothing sent before, last_sent is
            // empty and the final count is always sent.
            if (pace->last_sent != pace->count) pace->send();
          },
  };
}

}  // namespace zelq::release
