// Tool output as lines: an LF ends a line and one CR before it goes; a last line without LF is
// kept; bytes that are not UTF-8 are read as U+FFFD.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zelq {

// A stream cut into lines while it is read. Each line goes to `on_line` decoded and trimmed of
// Unicode white space; a line longer than max_line goes as its first max_line bytes (a tool
// printing without line breaks must not fill the memory through it). Whole lines are handed on
// where they were read; only a line that a read cut in two is copied.
class LineSplitter {
 public:
  static constexpr std::size_t max_line = 64 * 1024;

  explicit LineSplitter(std::function<void(std::string_view line)> on_line)
      : m_on_line(std::move(on_line)) {}

  void feed(std::string_view chunk);
  // The stream has ended: its last line, when it had no LF.
  void end();

 private:
  void hold(std::string_view bytes);
  void deliver(std::string_view bytes);

  std::function<void(std::string_view)> m_on_line;
  std::string m_partial;
};

// `bytes` as lines, each decoded and ended by one LF.
std::string as_lines(std::string_view bytes);
// The same, reusing `bytes` when they are lines already (the usual case).
std::string as_lines(std::string&& bytes);

}  // namespace zelq
