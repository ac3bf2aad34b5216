#include "infra/process/windows_command_line.hpp"

namespace zelq {

namespace {

void append_argument(std::string& line, std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += arg;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there they are doubled, and the quote escaped.
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');  // before the closing quote
  line += '"';
}

}  // namespace

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  // The program's own name is read up to the next quote, without escapes; a Windows path holds
  // no quote.
  std::string line(1, '"');  // appended: GCC 12 at -O2 warns wrongly about "\"" + std::string
  line += program;
  line += '"';
  for (const std::string& arg : args) {
    line += ' ';
    append_argument(line, arg);
  }
  return line;
}

}  // namespace zelq
