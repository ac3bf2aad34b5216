/*
 * Cuts tool output into lines in two ways. LineSplitter takes a stream as it is read and holds the
 * unfinished tail in m_partial between feed() calls; as_lines takes a whole buffer. Both strip one
 * CR before an LF and decode invalid UTF-8 lossily.
 */
#include "infra/process/lines.hpp"

#include <algorithm>

#include "domain/text.hpp"

namespace zelq {

void LineSplitter::feed(std::string_view chunk) {
  for (std::size_t lf = chunk.find('\n'); lf != std::string_view::npos; lf = chunk.find('\n')) {
    std::string_view line = chunk.substr(0, lf);
    // A line begun in an earlier read is completed in m_partial and delivered from there; any
    // other line goes straight from the chunk, without a copy.
    if (!m_partial.empty()) {
      hold(line);
      line = m_partial;
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    deliver(line.substr(0, max_line));
    m_partial.clear();
    chunk.remove_prefix(lf + 1);
  }
  hold(chunk);
}

void LineSplitter::end() {
  if (!m_partial.empty()) deliver(m_partial);
  m_partial.clear();
}

void LineSplitter::hold(std::string_view bytes) {
  // Caps m_partial at max_line, and the min keeps the subtraction from wrapping: with 65530 bytes
  // held, at most 6 more are taken.
  m_partial.append(bytes.substr(0, max_line - std::min(max_line, m_partial.size())));
}

void LineSplitter::deliver(std::string_view bytes) {
  if (is_valid_utf8(bytes)) {
    m_on_line(trim_unicode(bytes));
  } else {
    const std::string text = lossy_utf8(bytes);
    m_on_line(trim_unicode(text));
  }
}

std::string as_lines(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 1);
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (is_valid_utf8(line))
      out += line;
    else
      out += lossy_utf8(line);
    out += '\n';
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return out;
}

std::string as_lines(std::string&& bytes) {
  if (bytes.find('\r') != std::string::npos || !is_valid_utf8(bytes))
    return as_lines(std::string_view(bytes));
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return std::move(bytes);
}

}  // namespace zelq
