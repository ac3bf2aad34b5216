#include "infra/process/capped_output.hpp"

#include <algorithm>
#include <string_view>

namespace zelq {

std::span<char> CappedOutput::space() {
  if (m_head_used < head_size) {
    if (m_head_used == m_bytes.size()) {
      const std::size_t size =
          m_bytes.empty() ? first_head : std::min(m_bytes.size() * 4, head_size);
      // Room for the tail as well, taken once: the step to it then moves nothing (untouched
      // room costs no memory until written).
      if (size == head_size) m_bytes.reserve(head_size + tail_size);
      m_bytes.resize(size);
    }
    return {m_bytes.data() + m_head_used, m_bytes.size() - m_head_used};
  }
  if (m_bytes.size() < head_size + tail_size) m_bytes.resize(head_size + tail_size);
  return {m_bytes.data() + head_size + m_tail_at, tail_size - m_tail_at};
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
  if (m_tail_written <= tail_size) {
    m_bytes.resize(m_head_used + static_cast<std::size_t>(m_tail_written));
  } else {
    // The tail wrapped: its oldest byte is where the next one would go. Turned in place.
    const auto tail = m_bytes.begin() + static_cast<std::ptrdiff_t>(head_size);
    std::rotate(tail, tail + static_cast<std::ptrdiff_t>(m_tail_at), m_bytes.end());
    // The head's last line and the tail's first were cut by the drop: both go. (The tail's first
    // line may have begun just after a line feed that was dropped; it goes all the same.)
    const std::string_view bytes = m_bytes;
    const std::size_t head_end = bytes.rfind('\n', head_size - 1);
    const std::size_t tail_start = bytes.find('\n', head_size);
    const std::size_t keep_head = head_end == std::string_view::npos ? 0 : head_end + 1;
    const std::size_t drop_tail =
        (tail_start == std::string_view::npos ? bytes.size() : tail_start + 1) - head_size;
    m_bytes.erase(keep_head, head_size - keep_head + drop_tail);
    kept.dropped = head_size + m_tail_written - m_bytes.size();
  }
  kept.bytes = std::move(m_bytes);
  *this = CappedOutput();
  return kept;
}

}  // namespace zelq
