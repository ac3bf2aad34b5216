// Masking key material that a tool may print (a private key it fetched, a public key), for text
// that leaves the program in a user's hands: the second wall behind masking each known secret.
#pragma once

#include <string>
#include <string_view>

namespace zelq {

// Replaces by "[REDACTED]": every PEM block ("-----BEGIN ...-----" to its "-----END ...-----"),
// also one whose beginning or end was cut off the text (all before a lone END, back to the block
// before it; all after a lone BEGIN); and every run of 40 or more Base64 characters holding an
// upper-case letter, a lower-case letter and a digit (a key's body line, an OpenSSH key blob),
// which words and paths never are.
std::string redact_key_material(std::string_view text);

}  // namespace zelq
