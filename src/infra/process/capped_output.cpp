#include "infra/process/capped_output.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zelq {

std::span<char> CappedOutput::space() {
  if (m_head_used < head_size) {
    if (m_head_used == m_head_capacity) {
      const std::size_t capacity =
          m_head_capacity == 0 ? first_head : std::min(m_head_capacity * 4, head_size);
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
      if (m_head_used > 0) std::memcpy(bigger.get(), m_head.get(), m_head_used);
      m_head = std::move(bigger);
      m_head_capacity = capacity;
    }
    return {m_head.get() + m_head_used, m_head_capacity - m_head_used};
  }
  if (!m_tail) m_tail = std::make_unique_for_overwrite<char[]>(tail_size);
  return {m_tail.get() + m_tail_at, tail_size - m_tail_at};
}

void CappedOutput::commit(std::size_t n) {
  if (m_head_used < head_size) {
    m_head_used += n;
    return;
  }
  m_tail_at = (m_tail_at + n) % tail_size;
  m_tail_written += n;
}

CappedOutput::Kept CappedOutput::take() {
  Kept kept;
  std::string_view head(m_head.get(), m_head_used);
  if (m_tail_written <= tail_size) {
    const std::string_view tail(m_tail.get(), static_cast<std::size_t>(m_tail_written));
    kept.bytes.reserve(head.size() + tail.size());
    kept.bytes.append(head).append(tail);
  } else {
    // The tail wrapped: its oldest byte is where the next one would go.
    const std::string_view older(m_tail.get() + m_tail_at, tail_size - m_tail_at);
    const std::string_view newer(m_tail.get(), m_tail_at);
    const std::size_t head_end = head.rfind('\n');
    head = head.substr(0, head_end == std::string_view::npos ? 0 : head_end + 1);
    // The tail's first line is cut unless it begins just after a line feed, which the dropped
    // bytes hide: it goes, up to and including its first line feed.
    std::size_t skip = older.find('\n');
    std::size_t skip_newer = 0;
    if (skip != std::string_view::npos) {
      ++skip;
    } else {
      skip = older.size();
      const std::size_t lf = newer.find('\n');
      skip_newer = lf == std::string_view::npos ? newer.size() : lf + 1;
    }
    kept.bytes.reserve(head.size() + tail_size - skip - skip_newer);
    kept.bytes.append(head).append(older.substr(skip)).append(newer.substr(skip_newer));
    kept.dropped = m_head_used + m_tail_written - kept.bytes.size();
  }
  *this = CappedOutput();
  return kept;
}

}  // namespace zelq
