// RFC 3339 date-times ("2026-12-01T10:00:00Z", "2026-12-01t11:00:00.5+01:00"), read in one pass:
// they come from the network, and std::regex recurses per character. Pure and thread-safe.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelq {

using Rfc3339Time = std::chrono::sys_time<std::chrono::microseconds>;

// The instant `text` names: YYYY-MM-DD, "T", "t" or a space, hh:mm:ss (a leap second's :60
// included), an optional fraction (kept to the microsecond), then "Z", "z" or +hh:mm/-hh:mm.
// nullopt for anything else, an impossible date (February 30th) included.
std::optional<Rfc3339Time> parse_rfc3339(std::string_view text);

// "YYYY-MM-DDThh:mm:ssZ", in UTC, to the second.
std::string format_rfc3339(std::chrono::sys_seconds time);

}  // namespace zelq
