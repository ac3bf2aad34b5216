// Verifying minisign signatures of installer updates.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelq::installer_update {

// Whether `signature_file` (the text of a .minisig file) signs `data` with the key of
// `public_key_file` (the text of a minisign .pub file). Both the legacy ("Ed") and the
// prehashed ("ED", BLAKE2b-512) algorithms are accepted; the key ids must match; the trusted
// comment must verify under the global signature. Success gives the trusted comment, which the
// signature vouches for as much as for the data; the failure says which check failed.
std::expected<std::string, std::string> minisign_verify(std::string_view data,
                                                        std::string_view signature_file,
                                                        std::string_view public_key_file);

// As minisign_verify, for the file at `file`, read in pieces for a prehashed signature (a legacy
// one signs the bytes themselves, which are then read whole).
std::expected<std::string, std::string> minisign_verify_file(const std::filesystem::path& file,
                                                             std::string_view signature_file,
                                                             std::string_view public_key_file);

// The file name a trusted comment gives in its "file:" field (minisign writes
// "timestamp:<n>\tfile:<name>[\thashed]" unless told otherwise); nullopt when it names none.
std::optional<std::string_view> signed_file_name(std::string_view trusted_comment);

}  // namespace zelq::installer_update
