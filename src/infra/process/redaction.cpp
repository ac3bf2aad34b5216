/*
 * Replaces secrets one after another. Each pass builds a new string from the previous pass's
 * result, so a later secret is searched for in text the earlier ones already masked.
 */
#include "infra/process/redaction.hpp"

namespace zelq {

std::string redact_with(std::string_view text, const std::vector<std::string>& secrets) {
  constexpr std::string_view mask = "[REDACTED]";
  std::string current(text);
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    std::string next;
    next.reserve(current.size());
    std::size_t from = 0;
    for (std::size_t at = current.find(secret); at != std::string::npos;
         at = current.find(secret, from)) {
      next.append(current, from, at - from);
      next.append(mask);
      // The search resumes after the match, so occurrences never overlap: "aa" in "aaa" is masked
      // once, leaving "[REDACTED]a".
      from = at + secret.size();
    }
    next.append(current, from);
    current = std::move(next);
  }
  return current;
}

std::string redact_with(std::string&& text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    // The text is copied only when it holds some secret; otherwise its buffer is returned as it
    // is.
    if (!secret.empty() && text.find(secret) != std::string::npos)
      return redact_with(std::string_view(text), secrets);
  }
  return std::move(text);
}

}  // namespace zelq
