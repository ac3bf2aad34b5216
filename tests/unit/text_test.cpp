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

}  // namespace
}  // namespace zelq
