// How the Samsung tool's runs and outputs become failures.
#pragma once

#include <string>
#include <string_view>

#include "domain/failure.hpp"
#include "infra/process/tool_runner.hpp"

namespace zelq::samsung {

// A run that ended without an exit: Stalled -> E_S_NOTV "la TV no responde"; TimedOut ->
// E_S_LOGIN "tiempo agotado"; anything else (the tool could not start) -> E_RUNTIME with the
// runner's text.
Failure run_err(const RunFailure& run);

// The failure code an install output text shows (E_S_NOTV, E_S_LOGIN, E_S_CERT or E_S_INSTALL).
FailureCode classify(std::string_view output);

// The last line that begins with "error" (any letter case), as printed; "" when none.
std::string last_error(std::string_view output);

}  // namespace zelq::samsung
