// Finding Samsung televisions: one discovery run of the tool and the document it prints.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/scan_result.hpp"
#include "infra/samsung/failure.hpp"
#include "infra/samsung/samsung_cli.hpp"

namespace zelq::samsung {

inline constexpr std::chrono::seconds scan_limit{60};

// The detail of E_RUNTIME when the document was longer than the runner keeps.
inline constexpr std::string_view scan_too_long = "documento de busqueda demasiado largo";

// The tool's discovery document: exactly one JSON value. With "ok" true, the televisions (a
// malformed element empties the whole list), "localIp" and "blockedByOs"; otherwise its
// "error" text, or "scan failed". A text that is not one JSON value fails with the reader's
// error description.
std::expected<ScanResult, std::string> parse_scan(std::string_view stdout_text);

// One discovery run (60 s, no progress lines). A document longer than the runner keeps whole
// fails with E_RUNTIME and scan_too_long.
boost::asio::awaitable<result<ScanResult>> scan(const SamsungCli& cli);

}  // namespace zelq::samsung
