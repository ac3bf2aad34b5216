// The Developer Mode renewals the program remembers, per LG television (by address), in a file of
// their own beside tv.json, so that tv.json keeps its three keys. The file is one JSON object
// whose keys are addresses:
//   { "10.77.0.2": { "renewed_at": "2026-12-17T19:00:00Z", "failed_at": null, "failure": null } }
// It is replaced whole on every change: a run killed while writing leaves the old file. It holds
// no secret (a tool's text has the passphrase masked before it gets here). Callable from any
// thread; changes made by one process never overwrite each other.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "domain/devmode_renewal.hpp"

namespace zelq::devmode_file {

// base/ZELQ TV INSTALL/devmode.json (./ZELQ TV INSTALL/... without a base), beside tv.json.
// Creates nothing.
std::filesystem::path location();

// What `file` holds for the television at `ip` (trimmed). Nothing known (all absent) when the
// file is missing, unreadable, not a JSON object without repeated keys, or when that television's
// entry is not an object whose "renewed_at", "failed_at" and "failure" are strings or null (the
// times RFC 3339). Never fails.
DevmodeRenewal load(const std::filesystem::path& file, std::string_view ip);

// Records what the television at `ip` (trimmed) answered to a renewal at `at`: a success sets
// "renewed_at" and clears the failure; a refusal sets "failed_at" and "failure" and keeps
// "renewed_at". Other televisions' entries stay; entries that read as nothing known are dropped,
// and a damaged file is written anew. Creates missing parent folders. The failure is the system's
// text.
std::expected<void, std::string> remember(const std::filesystem::path& file, std::string_view ip,
                                          const DevmodeExtension& outcome,
                                          std::chrono::sys_seconds at);

}  // namespace zelq::devmode_file
