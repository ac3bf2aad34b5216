// SHA-256, Ed25519 verification and hexadecimal text, on OpenSSL 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelq::crypto {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::byte> data);
Sha256Digest sha256(std::string_view data);

// Incremental SHA-256, for data that arrives in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(std::span<const std::byte> data);
  void update(std::string_view data);
  Sha256Digest finish();

 private:
  struct Context;
  std::unique_ptr<Context> m_ctx;
};

// Streams the file through SHA-256 in fixed-size chunks; memory does not grow with the file.
// Each chunk is also shown to `also` when given; it may stop the reading by returning false.
// The failure is the file system's description.
std::expected<Sha256Digest, std::string> sha256_file(
    const std::filesystem::path& file, const std::function<bool(std::string_view)>& also = {});

// Ed25519 (RFC 8032) over `message`. False for a bad signature and for a key that is not a
// valid curve point alike.
bool ed25519_verify(std::span<const std::uint8_t, 32> public_key,
                    std::span<const std::uint8_t, 64> signature, std::string_view message);

using Blake2b512Digest = std::array<std::uint8_t, 64>;
Blake2b512Digest blake2b512(std::string_view data);

// Incremental BLAKE2b-512, for data that arrives in pieces.
class Blake2b512 {
 public:
  Blake2b512();
  ~Blake2b512();
  Blake2b512(Blake2b512&&) noexcept;
  Blake2b512& operator=(Blake2b512&&) noexcept;

  void update(std::string_view data);
  Blake2b512Digest finish();

 private:
  struct Context;
  std::unique_ptr<Context> m_ctx;
};

// Standard Base64 with padding; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

// Digits 0-9, a-f, A-F in pairs; nullopt for an odd count or any other character.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text);

std::string hex_lower(std::span<const std::uint8_t> bytes);

// True when `expected_hex` names `digest` (64 hex digits in either case, nothing around them).
bool digest_matches(const Sha256Digest& digest, std::string_view expected_hex);

}  // namespace zelq::crypto
