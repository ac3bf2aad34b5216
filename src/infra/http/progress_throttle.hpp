// How often a transfer's progress is passed on: a download can arrive in thousands of pieces a
// second (one per TLS record), and each report the page receives costs a script run on its thread.
// Reports go out at most once per interval, the first at once and the last always; what arrives
// in between is summed, so the reported sizes still add up to the whole body. Not thread-safe:
// one transfer calls it from one thread at a time (its pieces arrive one after another, and
// finish() comes after the last).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "infra/runtime/throttle.hpp"

namespace zelq::http {

class ProgressThrottle {
 public:
  using Clock = Throttle::Clock;
  // `since_last`: bytes received since the previous report; `received`: bytes received in all.
  using Report = std::function<void(std::size_t since_last, std::size_t received)>;

  explicit ProgressThrottle(Report report, Clock::duration interval = Throttle::default_interval);

  // `bytes` more have arrived at `now`; reported now when the interval since the last report has
  // passed (or nothing was reported yet), else held back.
  void add(std::size_t bytes, Clock::time_point now = Clock::now());

  // Reports what is held back, if anything: call once the transfer has ended.
  void finish();

 private:
  Report m_report;
  Throttle m_pace;
  std::size_t m_pending = 0;
  std::size_t m_received = 0;
};

}  // namespace zelq::http
