// Verifying minisign signatures of installer updates.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zelq::app::updater {

// Whether `signature_file` (the text of a .minisig file) signs `data` with the key of
// `public_key_file` (the text of a minisign .pub file). Both the legacy ("Ed") and the
// prehashed ("ED", BLAKE2b-512) algorithms are accepted; the key ids must match; the trusted
// comment must verify under the global signature. The failure says which check failed.
std::expected<void, std::string> minisign_verify(std::string_view data,
                                                 std::string_view signature_file,
                                                 std::string_view public_key_file);

}  // namespace zelq::app::updater
