// Keeps a stream of reports to a readable pace: at most one per interval. Whoever reports also
// sends the last one whatever the throttle says, so that the final state is never held back.
#pragma once

#include <chrono>
#include <optional>

namespace zelq {

class Throttle {
 public:
  using Clock = std::chrono::steady_clock;

  // Ten a second: as fast as a person reads a changing number, and few enough that a page
  // redrawing on each one stays idle.
  static constexpr Clock::duration default_interval = std::chrono::milliseconds(100);

  explicit Throttle(Clock::duration interval = default_interval) : m_interval(interval) {}

  // True when a report may go at `now`: the first one, or one at least the interval after the
  // last that went; a true answer counts as that report going. One thread at a time.
  bool pass(Clock::time_point now = Clock::now()) {
    if (m_last && now - *m_last < m_interval) return false;
    m_last = now;
    return true;
  }

 private:
  Clock::duration m_interval;
  std::optional<Clock::time_point> m_last;
};

}  // namespace zelq
