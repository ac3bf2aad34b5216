/*
 * Sums byte counts between reports and passes them on when the Throttle allows one; finish()
 * flushes the remainder, so reported since_last values add up to received.
 */
#include "infra/http/progress_throttle.hpp"

namespace zelq::http {

ProgressThrottle::ProgressThrottle(Report report, Clock::duration interval)
    : m_report(std::move(report)), m_pace(interval) {}

void ProgressThrottle::add(std::size_t bytes, Clock::time_point now) {
  m_pending += bytes;
  m_received += bytes;
  if (!m_pace.pass(now)) return;
  const std::size_t since_last = m_pending;
  m_pending = 0;
  if (m_report) m_report(since_last, m_received);
}

void ProgressThrottle::finish() {
  if (m_pending == 0) return;
  const std::size_t since_last = m_pending;
  m_pending = 0;
  if (m_report) m_report(since_last, m_received);
}

}  // namespace zelq::http
