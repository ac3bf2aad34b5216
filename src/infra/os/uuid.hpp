// Random (version 4) UUIDs, as the 36-character lower-case hyphenated text. They name temporary
// files and folders that nobody may guess, so they come from the system's random source (OpenSSL's
// RAND_bytes) or not at all: when it fails, so does the UUID, and nothing weaker stands in.
#pragma once

#include <expected>
#include <string>

namespace zelq {

// A fresh UUID; the failure says that the random source failed.
std::expected<std::string, std::string> uuid_v4();

// uuid_v4 as text, for the callers that still build a name in one expression (the temporary
// names of replaced files): empty when the random source failed, never a weaker random text. New
// code calls uuid_v4.
std::string new_uuid_v4();

}  // namespace zelq
