/*
 * Draws 16 bytes from RAND_bytes, sets the version and variant bits, and writes them as hyphenated
 * lower-case hex.
 */
#include "infra/os/uuid.hpp"

#include <array>
#include <cstdint>

#include <openssl/rand.h>

#include "infra/crypto/crypto.hpp"

namespace zelq {

std::expected<std::string, std::string> uuid_v4() {
  std::array<std::uint8_t, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1)
    return std::unexpected(std::string("the system's random source failed"));
  // The high nibble of byte 6 becomes 4, so the third group always starts with '4'.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = crypto::hex_lower(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-"
         + hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string new_uuid_v4() {
  return uuid_v4().value_or(std::string());
}

}  // namespace zelq
