/*
 * Checks the strict JSON reader and writers. parse accepts exactly one value with surrounding
 * white space, and rejects trailing text, a second document and invalid UTF-8. It reports the JSON
 * Pointer of each object with a repeated key and refuses nesting from max_depth levels on.
 * parse_unique fails on any repeated key, and string_member returns a pointer only for string
 * members.
 */
#include "infra/json.hpp"

#include <gtest/gtest.h>

namespace zelq::json {
namespace {

TEST(StrictJson, AcceptsWhiteSpaceAroundOneValue) {
  auto doc = parse(" \r\n\t{\"a\":1} \n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value["a"], 1);
  EXPECT_TRUE(doc->objects_with_duplicate_keys.empty());
}

TEST(StrictJson, RejectsTrailingTextSecondDocumentsAndBadUtf8) {
  for (std::string_view text : {"{\"a\":1} x", "{} {}", "", "{\"a\":1,}", "\"\xFF\""}) {
    EXPECT_FALSE(parse(text)) << text;
  }
}

TEST(StrictJson, ReportsWhereAKeyRepeats) {
  auto doc =
      parse(R"({"ok":true,"tvs":[{"ip":"a"},{"ip":"b","ip":"c"}],"x":{"k/~":{"q":1,"q":2}}})");
  ASSERT_TRUE(doc);
  // Paths are JSON Pointers, so the key k/~ is written k~1~0, with ~ escaped as ~0 and / as ~1;
  // the 1 in /tvs/1 is the second array element.
  EXPECT_EQ(doc->objects_with_duplicate_keys, (std::vector<std::string>{"/tvs/1", "/x/k~1~0"}));

  auto top = parse(R"({"a":1,"b":{"a":2},"a":3})");
  ASSERT_TRUE(top);
  // A repeat in the top object gives the empty pointer; the a inside b belongs to another object
  // and is no repeat.
  EXPECT_EQ(top->objects_with_duplicate_keys, std::vector<std::string>{""});
}

TEST(StrictJson, SameKeyInDifferentObjectsIsNoRepeat) {
  EXPECT_TRUE(parse_unique(R"([{"a":1},{"a":2},{"b":{"a":3}}])"));
  EXPECT_FALSE(parse_unique(R"({"a":1,"a":1})"));
}

TEST(StrictJson, StringMemberOnlyForStrings) {
  auto v = parse_unique(R"({"s":"x","n":1,"z":null})");
  ASSERT_TRUE(v);
  ASSERT_NE(string_member(*v, "s"), nullptr);
  EXPECT_EQ(*string_member(*v, "s"), "x");
  EXPECT_EQ(string_member(*v, "n"), nullptr);
  EXPECT_EQ(string_member(*v, "z"), nullptr);
  EXPECT_EQ(string_member(*v, "missing"), nullptr);
  EXPECT_EQ(string_member(Json::array(), "s"), nullptr);
}

// Nesting is refused in the reader itself, before a tree is built: building one from a deep
// document recursed once per level and overflowed the stack (a key after the deep value made the
// ordered map copy it).
TEST(StrictJson, RefusesNestingDeeperThanTheLimit) {
  // With the outer object, max_depth - 1 arrays make max_depth levels, which passes, and one more
  // array fails. The "b" member after the deep value shows that the whole document was read.
  auto nested = [](std::size_t arrays) {
    return R"({"a":)" + std::string(arrays, '[') + std::string(arrays, ']') + R"(,"b":0})";
  };
  struct Case {
    std::size_t arrays;
    bool accepted;
  };
  for (const Case c : {Case{max_depth - 1, true}, Case{max_depth, false},
                       Case{20'000, false}, Case{200'000, false}}) {
    auto doc = parse(nested(c.arrays));
    EXPECT_EQ(doc.has_value(), c.accepted) << c.arrays;
    if (doc) {
      EXPECT_EQ(doc->value["b"], 0);
    } else {
      EXPECT_EQ(doc.error(), "nesting deeper than 32 levels");
    }
  }
  // A run of 100,000 opening brackets with no closing ones also fails in parse_unique.
  EXPECT_FALSE(parse_unique(std::string(100'000, '[')));
}

TEST(JsonWriters, NeverThrowOnInvalidUtf8) {
  // The invalid byte FF becomes U+FFFD, written as EF BF BD, instead of making the writer throw.
  EXPECT_EQ(dump_compact(Json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace zelq::json
