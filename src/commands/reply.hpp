// What a command answers: a JSON result, or the failure text that rejects the page's call.
#pragma once

#include <expected>
#include <string>

#include "infra/json.hpp"

namespace zelq::commands {

using Reply = std::expected<json::Json, std::string>;

}  // namespace zelq::commands
