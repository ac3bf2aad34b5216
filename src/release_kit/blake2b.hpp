// BLAKE2b (RFC 7693) with any digest length from 1 to 64 bytes. OpenSSL 3.0 offers only the
// 64-byte digest, and BLAKE2b-256, which minisign uses as the checksum of an encrypted secret
// key, is not a truncation of it: the length is part of the parameters the hash starts from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelq::release_kit {

// The `length`-byte BLAKE2b digest of `data`, unkeyed. `length` must be 1 to 64.
std::vector<std::uint8_t> blake2b(std::string_view data, std::size_t length);

}  // namespace zelq::release_kit
