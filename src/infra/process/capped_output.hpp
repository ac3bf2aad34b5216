// One output of a tool as the runner keeps it: all of it up to head_size + tail_size bytes, and
// beyond that its first and last bytes while the rest is read and dropped, so that a tool that
// keeps printing for minutes holds a bounded amount of memory. Reads go straight into the kept
// bytes, which are never moved until taken.
//
// The sizes: the largest document a tool prints for us to read (the Samsung tool's list of
// televisions, or of installed applications) is a few hundred bytes per entry, tens of KiB for
// hundreds of entries; 2 MiB kept whole is a margin of fifty times and more, and at most 4 MiB
// for a run's two outputs. Readers that must see a whole document check `dropped`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zelq {

class CappedOutput {
 public:
  static constexpr std::size_t head_size = std::size_t{1} << 20;
  static constexpr std::size_t tail_size = std::size_t{1} << 20;

  // Room for the next read to fill; then commit() what it wrote.
  std::span<char> space();
  void commit(std::size_t n);

  struct Kept {
    // The bytes in order. When some were dropped: the head and the tail, each cut back to whole
    // lines (a line cut in two would read as another line, or show part of a masked secret).
    std::string bytes;
    std::uint64_t dropped = 0;  // bytes read but not kept, between the head and the tail
  };
  // What was kept, put in order where it lies (never copied); the output is empty afterwards.
  Kept take();

 private:
  static constexpr std::size_t first_head = 16 * 1024;  // grown by four up to head_size

  // The head, then (once the head is full) the tail as a ring of tail_size bytes.
  std::string m_bytes;
  std::size_t m_head_used = 0;
  std::size_t m_tail_at = 0;         // where the next byte of the tail goes
  std::uint64_t m_tail_written = 0;  // every byte that went to the tail, overwritten ones too
};

}  // namespace zelq
