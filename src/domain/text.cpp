/*
 * Everything here rests on decode_at(), which decodes one UTF-8 sequence. Trimming walks
 * characters from both ends. lossy_utf8() and escape_controls() copy valid sequences and put
 * U+FFFD in place of each ill-formed piece. is_valid_utf8() skips runs of ASCII eight bytes at a
 * time before it decodes. last_chars() and last_char() step backwards over continuation bytes
 * instead of decoding from the start.
 */
#include "domain/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

namespace zelq {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char b) {
  // Continuation bytes have the form 10xxxxxx, that is 0x80 to 0xBF.
  return (b & 0xC0) == 0x80;
}

struct Decoded {
  char32_t cp;
  std::size_t length;  // bytes consumed; for an ill-formed sequence, its maximal subpart (>= 1)
  bool valid;
};

// Decodes the sequence starting at `pos`, following the well-formed byte table of Unicode
// (no overlongs, no surrogates, nothing above U+10FFFF).
Decoded decode_at(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};

  std::size_t length = 0;
  // lo and hi narrow only the second byte. E0 must be followed by A0 or above, which rules out
  // overlong forms. ED stops at 9F, which rules out surrogates. F0 starts at 90 and F4 stops at
  // 8F, which keeps code points within U+10FFFF. C0, C1 and F5 and above go to the else branch.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }

  for (std::size_t i = 1; i < length; ++i) {
    // Returning i as the length gives the maximal subpart: in E2 82 41, the bytes E2 82 make one
    // bad sequence and 41 is decoded next on its own.
    if (pos + i >= s.size()) return {0, i, false};
    const auto b = static_cast<unsigned char>(s[pos + i]);
    const unsigned char min = i == 1 ? lo : 0x80;
    const unsigned char max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) return {0, i, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length, true};
}

// The code point of the last character of `s`, with its start, when it is well formed.
std::optional<std::pair<char32_t, std::size_t>> last_char(std::string_view s) {
  std::size_t start = s.size() - 1;
  // Must be called with a non-empty s, which trim_unicode's loop ensures. It steps back over at
  // most three continuation bytes, since a character has at most four bytes, and it never goes
  // below index 0.
  for (int back = 0; back < 3 && start > 0 && is_continuation(s[start]); ++back) --start;
  const Decoded d = decode_at(s, start);
  // A last sequence that is ill formed, or that does not reach the end of the string, stops the
  // trimming rather than cutting into it.
  if (!d.valid || start + d.length != s.size()) return std::nullopt;
  return std::pair{d.cp, start};
}

}  // namespace

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680
         || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F
         || cp == 0x205F || cp == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
  while (!text.empty()) {
    const Decoded d = decode_at(text, 0);
    // An invalid byte at the front also stops the trimming, so it stays in the result.
    if (!d.valid || !is_unicode_space(d.cp)) break;
    text.remove_prefix(d.length);
  }
  while (!text.empty()) {
    const auto last = last_char(text);
    if (!last || !is_unicode_space(last->first)) break;
    text = text.substr(0, last->second);
  }
  return text;
}

std::string_view last_chars(std::string_view text, std::size_t count) {
  if (count == 0) return {};
  std::size_t seen = 0;
  for (std::size_t i = text.size(); i > 0; --i) {
    // Counts lead bytes from the end: "aé" with count 1 gives "é", which is two bytes.
    if (is_continuation(text[i - 1])) continue;
    if (++seen == count) return text.substr(i - 1);
  }
  return text;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const Decoded d = decode_at(bytes, pos);
    if (d.valid)
      out.append(bytes.substr(pos, d.length));
    else
      out.append(replacement);
    pos += d.length;
  }
  return out;
}

std::string lossy_utf8(std::string&& bytes) {
  // Valid input is moved out without a copy; anything else goes to the string_view overload, which
  // builds a new string.
  if (is_valid_utf8(bytes)) return std::move(bytes);
  return lossy_utf8(std::string_view(bytes));
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    // Runs of ASCII, eight bytes at a time: most tool output is nothing else.
    std::uint64_t word = 0;
    // The mask tests the high bit of each of the eight bytes, so zero means eight ASCII bytes.
    // memcpy reads the word without needing it to be aligned.
    while (pos + 8 <= bytes.size()
           && (std::memcpy(&word, bytes.data() + pos, 8), (word & 0x8080808080808080ULL) == 0))
      pos += 8;
    if (pos >= bytes.size()) break;
    const Decoded d = decode_at(bytes, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

std::string escape_controls(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Decoded d = decode_at(bytes, pos);
    char escaped[8];
    if (!d.valid) {
      out.append(replacement);
    } else if (d.cp < 0x20 || d.cp == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(d.cp));
      out.append(escaped);
    } else if (d.cp >= 0x80 && d.cp <= 0x9F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(d.cp));
      out.append(escaped);
    } else {
      out.append(bytes.substr(pos, d.length));
    }
    pos += d.length;
  }
  return out;
}

namespace {
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // lower is applied to both sides as a projection; inputs of different lengths compare unequal.
  return std::ranges::equal(a, b, {}, lower, lower);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

}  // namespace zelq
