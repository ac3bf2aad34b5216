// Argument extraction for the page's commands: every argument is a JSON string. A missing or
// non-string argument is answered with the shell's argument failure and the body does not run.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "domain/failure.hpp"
#include "infra/json.hpp"

namespace zelq::commands {

// The string argument `key`; the shell's (uncoded) failure when it is missing or not a string.
result<std::string> required_string(std::string_view command, const json::Json& args,
                                    std::string_view key);

// The string argument `key`, absent when missing or null; the shell's failure for any other type.
result<std::optional<std::string>> optional_string(std::string_view command, const json::Json& args,
                                                   std::string_view key);

}  // namespace zelq::commands
