// The command line a Windows child is given: each argument must come back out of its C runtime's
// splitting exactly as it went in. (Under Wine, a real child says what it received.)
#include "infra/process/windows_command_line.hpp"

#include <gtest/gtest.h>

namespace zelq {
namespace {

TEST(WindowsCommandLine, QuotesWhatTheSplittingWouldChange) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{}, R"("C:\app\node.exe")"},
      {{"--add", "vedozo"}, R"("C:\app\node.exe" --add vedozo)"},
      {{""}, R"("C:\app\node.exe" "")"},
      {{"a b"}, R"("C:\app\node.exe" "a b")"},
      {{"tab\there"}, "\"C:\\app\\node.exe\" \"tab\there\""},
      {{R"(say "hi")"}, R"("C:\app\node.exe" "say \"hi\"")"},
      // Backslashes are literal unless a quote follows them, the closing one included.
      {{R"(C:\path\to\file.ipk)"}, R"("C:\app\node.exe" C:\path\to\file.ipk)"},
      {{R"(C:\with space\)"}, R"("C:\app\node.exe" "C:\with space\\")"},
      {{R"(a\"b)"}, R"("C:\app\node.exe" "a\\\"b")"},
      {{R"(a\\)"}, R"("C:\app\node.exe" a\\)"},
      {{"host=10.0.0.2", "ñandú"}, R"("C:\app\node.exe" host=10.0.0.2 ñandú)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(windows_command_line(R"(C:\app\node.exe)", c.args), c.line) << c.line;
}

}  // namespace
}  // namespace zelq
