/*
 * Masks key material in two passes: PEM blocks are cut out first, then the remaining text is
 * scanned for long Base64 runs. Each pass builds a new string, copying the bytes it keeps and
 * writing the mask where it removes some. The second pass never masks the first pass's masks
 * again, since "REDACTED" has no lower-case letter and no digit.
 */
#include "infra/process/key_redaction.hpp"

#include <algorithm>

namespace zelq {

namespace {

constexpr std::string_view mask = "[REDACTED]";
constexpr std::string_view begin_mark = "-----BEGIN ";
constexpr std::string_view end_mark = "-----END ";
constexpr std::string_view dashes = "-----";
constexpr std::size_t long_run = 40;

bool base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
         || c == '/' || c == '=';
}

// Where the END line that starts at `at` ends (after its closing dashes, or the line).
std::size_t end_of_end_line(std::string_view text, std::size_t at) {
  // The search for closing dashes starts past the END mark, so the mark's own leading dashes are
  // never taken for them. Dashes on a later line don't count; the line then ends at its LF, which
  // stays in the text.
  const std::size_t close = text.find(dashes, at + end_mark.size());
  const std::size_t line = text.find('\n', at);
  if (close != text.npos && (line == text.npos || close < line)) return close + dashes.size();
  return line == text.npos ? text.size() : line;
}

std::string without_pem_blocks(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t begin = text.find(begin_mark, from), end = text.find(end_mark, from);
    if (begin == text.npos && end == text.npos) break;
    // A missing BEGIN is npos, so a lone END always compares smaller than it.
    if (end < begin) {
      // An END without its BEGIN: the block's start was cut off, so all before it goes.
      out += mask;
      from = end_of_end_line(text, end);
      continue;
    }
    out.append(text.substr(from, begin - from));
    out += mask;
    const std::size_t close = text.find(end_mark, begin + begin_mark.size());
    // A BEGIN with no END after it masks everything to the end of the text.
    from = close == text.npos ? text.size() : end_of_end_line(text, close);
  }
  out.append(text.substr(from));
  return out;
}

std::string without_long_runs(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!base64_char(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && base64_char(text[j])) ++j;
    const std::string_view run = text.substr(i, j - i);
    const auto has = [run](auto kind) {
      return std::ranges::any_of(run, [kind](char c) { return kind(c); });
    };
    // A run of exactly 40 characters holding all three classes is masked; a run of 39, or one of
    // letters only at any length, stays.
    if (run.size() >= long_run && has([](char c) { return c >= 'A' && c <= 'Z'; })
        && has([](char c) { return c >= 'a' && c <= 'z'; })
        && has([](char c) { return c >= '0' && c <= '9'; }))
      out += mask;
    else
      out += run;
    i = j;
  }
  return out;
}

}  // namespace

std::string redact_key_material(std::string_view text) {
  return without_long_runs(without_pem_blocks(text));
}

}  // namespace zelq
