/*
 * Turns the Samsung tool's run failures and printed output into Failure values: run_err maps how a
 * run ended to a code, classify picks a code from keywords in the lower-cased output, and
 * last_error extracts the detail text.
 */
#include "infra/samsung/failure.hpp"

#include <vector>

#include "domain/text.hpp"

namespace zelq::samsung {

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

Failure run_err(const RunFailure& run) {
  switch (run.error) {
    case RunError::Stalled:
      return fail(FailureCode::E_S_NOTV, "la TV no responde");
    case RunError::TimedOut:
      return fail(FailureCode::E_S_LOGIN, "tiempo agotado");
    case RunError::CannotStart:
    case RunError::Io:
      break;
  }
  return fail(FailureCode::E_RUNTIME, run_failure_text(run));
}

// The rules are tried in order and the first match decides, so an output naming both an
// unreachable TV and a sign-in problem is E_S_NOTV; with no match the code is E_S_INSTALL.
FailureCode classify(std::string_view output) {
  const std::string lower = ascii_lower(output);
  if (contains(lower, "no samsung tv answers") || contains(lower, "target offline")
      || contains(lower, "could not connect"))
    return FailureCode::E_S_NOTV;
  if (contains(lower, "no sign-in arrived")
      || (contains(lower, "sign-in") && contains(lower, "port 4794")))
    return FailureCode::E_S_LOGIN;
  if (contains(lower, "[118, -12]") || contains(lower, "invalid certificate chain")
      || contains(lower, "rejected the"))
    return FailureCode::E_S_CERT;
  return FailureCode::E_S_INSTALL;
}

std::string last_error(std::string_view output) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t lf = output.find('\n', start);
    std::string_view line =
        output.substr(start, lf == std::string_view::npos ? output.npos : lf - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  // Lines are searched from the end and only their first five characters are compared, so "Errors
  // found" also matches; an empty output has no lines and yields "".
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (ascii_lower(it->substr(0, 5)) == "error") return std::string(*it);
  }
  return {};
}

}  // namespace zelq::samsung
