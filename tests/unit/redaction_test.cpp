// What is shown of a tool's output once the secrets it was given are masked.
#include "infra/process/redaction.hpp"

#include <gtest/gtest.h>

namespace zelq {
namespace {

TEST(RedactWith, MasksEveryWholeSecretInTurnAndNothingElse) {
  struct Case {
    std::string text;
    std::vector<std::string> secrets;
    std::string expected;
  };
  const Case cases[] = {
      {"pass AbC123 and AbC123 again", {"AbC123"}, "pass [REDACTED] and [REDACTED] again"},
      {"unchanged", {}, "unchanged"},
      {"unchanged", {""}, "unchanged"},
      {"abc ABC", {"abc"}, "[REDACTED] ABC"},
      {"aaaa", {"aa"}, "[REDACTED][REDACTED]"},
      {"aaa", {"aa"}, "[REDACTED]a"},
      // A later secret only sees what the earlier ones left standing.
      {"xAbCx AbC", {"xAbCx", "AbC"}, "[REDACTED] [REDACTED]"},
      {"REDACTED", {"RED"}, "[REDACTED]ACTED"},
      {"añob", {"ñ"}, "a[REDACTED]ob"},
  };
  for (const Case& c : cases) EXPECT_EQ(redact_with(c.text, c.secrets), c.expected) << c.text;
}

}  // namespace
}  // namespace zelq
