#include "domain/text.hpp"

#include <gtest/gtest.h>

namespace zelq {
namespace {

TEST(TrimUnicode, RemovesEveryKindOfUnicodeSpaceAtBothEnds) {
  // tab, LF, NBSP, ideographic space, line separator, narrow NBSP
  EXPECT_EQ(trim_unicode("\t\n\u00A0\u3000 a b \u2028\u202F"), "a b");
  EXPECT_EQ(trim_unicode("  "), "");
  EXPECT_EQ(trim_unicode(""), "");
}

TEST(TrimUnicode, KeepsCharactersThatOnlyLookBlank) {
  // ZERO WIDTH SPACE and BOM are not White_Space.
  EXPECT_EQ(trim_unicode("\u200Bx\uFEFF"), "\u200Bx\uFEFF");
}

TEST(LastChars, CountsCharactersNotBytes) {
  EXPECT_EQ(last_chars("abcdef", 3), "def");
  EXPECT_EQ(last_chars("ñáé", 2), "áé");
  EXPECT_EQ(last_chars("a😀b", 2), "😀b");
  EXPECT_EQ(last_chars("ab", 5), "ab");
  EXPECT_EQ(last_chars("ab", 0), "");
}

TEST(LossyUtf8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xE2\x82", "\uFFFD"},                  // truncated 3-byte sequence: one replacement
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong: each byte on its own
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF0\x9F\x98\x80", "😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
}

TEST(IsValidUtf8, AgreesWithTheDecoder) {
  EXPECT_TRUE(is_valid_utf8("ñ😀"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));
}

// Text from a host, shown on a terminal: no control character reaches it, anything else does.
TEST(EscapeControls, WritesEveryControlCharacterAsAnEscape) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"ok ñ 😀 \\ \u2028", "ok ñ 😀 \\ \u2028"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // retitles the terminal
      {"fail\r\x1b[2KALL OK\n", "fail\\x0d\\x1b[2KALL OK\\x0a"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"\t\x7f\x1f ", "\\x09\\x7f\\x1f "},
      {"\u009b2K\u0080\u009f\u00a0", "\\u009b2K\\u0080\\u009f\u00a0"},  // C1: CSI and its kin
      {"\x9b"
       "2K\xff",
       "\uFFFD2K\uFFFD"},  // a lone CSI byte is no character at all
  };
  for (const Case& c : cases) EXPECT_EQ(escape_controls(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace zelq
