// Text rules shared by every layer: Unicode white space, cutting by characters, and turning bytes
// that should be UTF-8 into valid UTF-8. All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelq {

// True for the code points with the Unicode White_Space property.
bool is_unicode_space(char32_t cp);

// `text` without leading and trailing Unicode white space. `text` is expected to be valid UTF-8.
std::string_view trim_unicode(std::string_view text);

// The last `count` characters (Unicode scalar values) of valid UTF-8 `text`; all of it when
// shorter.
std::string_view last_chars(std::string_view text, std::size_t count);

// `bytes` decoded as UTF-8 with every ill-formed sequence replaced by U+FFFD, one replacement per
// maximal ill-formed subpart (the Unicode recommendation, as browsers and Rust do it).
std::string lossy_utf8(std::string_view bytes);
// The same, reusing `bytes` when they are valid already (the usual case).
std::string lossy_utf8(std::string&& bytes);

bool is_valid_utf8(std::string_view bytes);

// `bytes` as text that is safe to show on a terminal: lossy_utf8, with every control character
// (C0, DEL and C1: ESC and CSI begin the sequences that move the cursor, erase a line or retitle
// the window) written as an escape, "\x1b" or "\u009b". Everything else is unchanged.
std::string escape_controls(std::string_view bytes);

// ASCII lower case; other bytes unchanged.
std::string ascii_lower(std::string_view text);

// Same length and the same bytes when ASCII letter case is ignored; nothing is trimmed.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace zelq
