/*
 * Pieces start at 16 KiB and double with each new piece up to 4 MiB. They are only added, so bytes
 * written into them never move. join() depends on this sequence: it recomputes each piece's size
 * rather than storing it.
 */
#include "infra/process/output_pieces.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "infra/os/memory_hint.hpp"

namespace zelq {

void OutputPieces::Free::operator()(char* p) const {
  ::operator delete[](p, std::align_val_t(align));
}

std::span<char> OutputPieces::space() {
  if (m_pieces.empty() || m_used == m_piece_size) {
    if (!m_pieces.empty()) m_piece_size = std::min(m_piece_size * 2, max_piece);
    // Large pieces start on a huge-page boundary, so huge pages can back all of them.
    const std::size_t align = m_piece_size >= max_piece ? huge_page : alignof(std::max_align_t);
    // The deleter keeps the alignment, because memory from aligned new must be freed with the
    // matching aligned delete.
    m_pieces.emplace_back(
        static_cast<char*>(::operator new[](m_piece_size, std::align_val_t(align))), Free{align});
    if (m_piece_size >= max_piece)
      platform::advise_large_buffer(m_pieces.back().get(), m_piece_size);
    m_used = 0;
  }
  return {m_pieces.back().get() + m_used, m_piece_size - m_used};
}

void OutputPieces::commit(std::size_t n) {
  m_used += n;
  m_total += n;
}

void OutputPieces::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::span<char> room = space();
    const std::size_t n = std::min(room.size(), bytes.size());
    std::memcpy(room.data(), bytes.data(), n);
    commit(n);
    bytes.remove_prefix(n);
  }
}

std::string OutputPieces::join() const {
  std::string out;
  if (m_total >= max_piece) {
    out.reserve(m_total);
    platform::advise_large_buffer(out.data(), out.capacity());
  }
  out.resize_and_overwrite(m_total, [&](char* data, std::size_t) {
    std::size_t at = 0, size = first_piece;
    for (const auto& piece : m_pieces) {
      // Only the last piece can be partly filled. With 16, 32 and 64 KiB pieces holding 100 KiB,
      // the third gives 52 KiB.
      const std::size_t n = std::min(size, m_total - at);
      std::memcpy(data + at, piece.get(), n);
      at += n;
      size = std::min(size * 2, max_piece);
    }
    return m_total;
  });
  return out;
}

}  // namespace zelq
