// The environment a child process is started with.
#include "infra/process/child_process.hpp"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

namespace zelq {
namespace {

// Where names ignore case, as on Windows, an override replaces the variable however either is
// spelled: one variable, the last override's.
TEST(MergeEnvironment, WhereNamesIgnoreCaseOneVariableTakesTheLastOverride) {
  auto ignore_case = [](std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](char x, char y) { return std::tolower(x) == std::tolower(y); });
  };
  EXPECT_EQ(
      merge_environment({"Path=a", "HOME=h", "x=1=2"}, {{"PATH", "b"}, {"path", "c"}}, ignore_case),
      (std::vector<std::string>{"HOME=h", "x=1=2", "path=c"}));
}

}  // namespace
}  // namespace zelq
