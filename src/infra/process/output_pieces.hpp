// Output collected in pieces that are never moved, then joined once: a large output is copied
// a single time and its pages are touched twice at most (in huge pages where available).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelq {

class OutputPieces {
 public:
  // Room at the end, for a read to fill; then commit() what it wrote.
  std::span<char> space();
  void commit(std::size_t n);

  void append(std::string_view bytes);

  std::size_t size() const { return m_total; }
  std::string join() const;

 private:
  struct Free {
    std::size_t align;
    void operator()(char* p) const;
  };
  static constexpr std::size_t first_piece = 16 * 1024;
  static constexpr std::size_t max_piece = std::size_t{4} << 20;
  static constexpr std::size_t huge_page = std::size_t{2} << 20;
  std::vector<std::unique_ptr<char[], Free>> m_pieces;
  std::size_t m_piece_size = first_piece, m_used = 0, m_total = 0;
};

}  // namespace zelq
