// Verifying minisign signatures of installer updates.
#pragma once

#include <cstdio>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "infra/crypto/crypto.hpp"

namespace zelq::release {

// Whether `signature_file` (the text of a .minisig file) signs `data` with the key of
// `public_key_file` (the text of a minisign .pub file). Both the legacy ("Ed") and the
// prehashed ("ED", BLAKE2b-512) algorithms are accepted; the key ids must match; the trusted
// comment must verify under the global signature. Success gives the trusted comment, which the
// signature vouches for as much as for the data; the failure says which check failed.
std::expected<std::string, std::string> minisign_verify(std::string_view data,
                                                        std::string_view signature_file,
                                                        std::string_view public_key_file);

// What the check of a signed file vouches for: the trusted comment, and the BLAKE2b-512 of the
// bytes that were checked, so that whoever reads the file again can tell whether those are the
// bytes it gets.
struct VerifiedFile {
  std::string trusted_comment;
  crypto::Blake2b512Digest digest;
};

// As minisign_verify, for what the open `file` holds from where it stands to its end, read in
// pieces for a prehashed signature (a legacy one signs the bytes themselves, which are then read
// whole).
std::expected<VerifiedFile, std::string> minisign_verify_file(std::FILE* file,
                                                              std::string_view signature_file,
                                                              std::string_view public_key_file);

// The file name a trusted comment gives in its "file:" field (minisign writes
// "timestamp:<n>\tfile:<name>[\thashed]" unless told otherwise); nullopt when it names none.
std::optional<std::string_view> signed_file_name(std::string_view trusted_comment);

}  // namespace zelq::release
