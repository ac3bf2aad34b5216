// What a command answers: a JSON result, or the failure that rejects the page's call (sent as
// to_wire of it).
#pragma once

#include "domain/failure.hpp"
#include "infra/json.hpp"

namespace zelq::commands {

using Reply = result<json::Json>;

}  // namespace zelq::commands
