// What an LG install and a renewal of the Developer Mode session both do with the television's
// answer: remember it for that television and tell the page.
#pragma once

#include <string>
#include <string_view>

#include "domain/devmode_renewal.hpp"
#include "infra/json.hpp"

namespace zelq::commands {

// Remembers in devmode.json what the television at `ip` answered to a renewal just now; returns
// that moment (RFC 3339, UTC). A failure to write is not the renewal's: it is dropped.
std::string remember_renewal(std::string_view ip, const DevmodeExtension& outcome);

// The devmode-renewal event's payload: {"renewed":true,"at":AT} or {"renewed":false,"detail":…}.
json::Json renewal_event(const DevmodeExtension& outcome, const std::string& at);

}  // namespace zelq::commands
