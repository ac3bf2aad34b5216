// Masking secrets in text that leaves a tool run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelq {

// Each non-empty secret in order replaces its every occurrence, left to right and without
// overlaps, by "[REDACTED]", in the text as the earlier secrets left it. Exact, case-sensitive
// byte matching.
std::string redact_with(std::string_view text, const std::vector<std::string>& secrets);
// The same, reusing `text` when no secret occurs in it.
std::string redact_with(std::string&& text, const std::vector<std::string>& secrets);

}  // namespace zelq
