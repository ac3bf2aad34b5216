// The command line a Windows program receives: Windows passes one string, and the program's C
// runtime (or CommandLineToArgvW) splits it back into arguments by fixed rules of quotes and
// backslashes. Written for those rules, so that each argument arrives exactly as given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelq {

// `program` in quotes, then each argument, quoted where it holds white space or a quote or is
// empty (with the backslashes before a quote, and at the end, doubled). UTF-8 in and out.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace zelq
