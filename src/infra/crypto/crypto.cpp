/*
 * Wraps OpenSSL's EVP interface for one-shot and incremental SHA-256 and BLAKE2b-512, streamed
 * file hashing, Ed25519 verification, and Base64 and hexadecimal text. Each incremental hasher
 * owns a DigestContext behind a unique_ptr: its constructor initialises it, update feeds it and
 * finish closes it, and nothing here reinitialises it afterwards. sha256_file reads through
 * read_in_pieces, hashing each chunk before showing it to the caller's callback.
 */
#include "infra/crypto/crypto.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <openssl/evp.h>

#include "domain/text.hpp"
#include "infra/os/files.hpp"

namespace zelq::crypto {
namespace {

// Holding the EVP_MD_CTX behind the hashers' unique_ptr lets their defaulted moves transfer
// ownership without copying OpenSSL state.
struct DigestContext {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

// The function-local static is initialised once, even when first calls race.
const EVP_MD* sha256_md() {
  // Fetched once: the implicit lookup of EVP_sha256() costs on every init.
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

// Maps one hex digit in either case to 0-15 and anything else to -1, which hex_decode rejects.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

struct Sha256::Context : DigestContext {};
struct Blake2b512::Context : DigestContext {};

Sha256::Sha256() : m_ctx(std::make_unique<Context>()) {
  EVP_DigestInit_ex2(m_ctx->ctx, sha256_md(), nullptr);
}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::byte> data) {
  EVP_DigestUpdate(m_ctx->ctx, data.data(), data.size());
}

void Sha256::update(std::string_view data) {
  EVP_DigestUpdate(m_ctx->ctx, data.data(), data.size());
}

Sha256Digest Sha256::finish() {
  Sha256Digest out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(m_ctx->ctx, out.data(), &len);
  return out;
}

Sha256Digest sha256(std::span<const std::byte> data) {
  Sha256Digest out{};
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &len, sha256_md(), nullptr);
  return out;
}

Sha256Digest sha256(std::string_view data) {
  return sha256(std::as_bytes(std::span(data)));
}

namespace {

// Hands the file to `take` in fixed-size pieces until it ends or `take` returns false. The
// failure is the file system's description.
std::expected<void, std::string> read_in_pieces(const std::filesystem::path& file,
                                                const std::function<bool(std::string_view)>& take) {
  files::FilePtr in = files::open(file, "rb");
  // errno from the failed open supplies the message text.
  if (!in) return std::unexpected(std::generic_category().message(errno));
  // 1 MiB: large enough for full hashing speed, small enough to stay in cache.
  constexpr std::size_t chunk = 1 << 20;
  auto buffer = std::make_unique_for_overwrite<char[]>(chunk);
  std::size_t n = 0;
  // fread returning 0 ends the loop both at end of file and on a read error; ferror below tells
  // them apart.
  while ((n = std::fread(buffer.get(), 1, chunk, in.get())) > 0) {
    // Stopping through take is not a failure: the result is still success.
    if (!take({buffer.get(), n})) break;
  }
  if (std::ferror(in.get()) != 0) return std::unexpected(std::generic_category().message(errno));
  return {};
}

}  // namespace

std::expected<Sha256Digest, std::string> sha256_file(
    const std::filesystem::path& file, const std::function<bool(std::string_view)>& also) {
  Sha256 hasher;
  auto read = read_in_pieces(file, [&](std::string_view piece) {
    hasher.update(piece);
    // The piece is hashed before also sees it, so when also returns false the returned digest
    // still covers that piece.
    return !also || also(piece);
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return hasher.finish();
}

bool ed25519_verify(std::span<const std::uint8_t, 32> public_key,
                    std::span<const std::uint8_t, 64> signature, std::string_view message) {
  EVP_PKEY* key =
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size());
  // A key OpenSSL rejects yields false, the same answer as a bad signature.
  if (key == nullptr) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The chain stops at the first failing step, so a missing context, a failed init or a mismatch
  // all give false, and both frees below run either way.
  bool ok =
      ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
      && EVP_DigestVerify(ctx, signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size())
             == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(key);
  return ok;
}

Blake2b512Digest blake2b512(std::string_view data) {
  Blake2b512Digest out{};
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_blake2b512(), nullptr);
  return out;
}

Blake2b512::Blake2b512() : m_ctx(std::make_unique<Context>()) {
  EVP_DigestInit_ex2(m_ctx->ctx, EVP_blake2b512(), nullptr);
}
Blake2b512::~Blake2b512() = default;
Blake2b512::Blake2b512(Blake2b512&&) noexcept = default;
Blake2b512& Blake2b512::operator=(Blake2b512&&) noexcept = default;

void Blake2b512::update(std::string_view data) {
  EVP_DigestUpdate(m_ctx->ctx, data.data(), data.size());
}

Blake2b512Digest Blake2b512::finish() {
  Blake2b512Digest out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(m_ctx->ctx, out.data(), &len);
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Empty text decodes to an empty string; any length not a multiple of 4 is rejected before
  // OpenSSL sees it.
  if (text.empty() || text.size() % 4 != 0)
    return text.empty() ? std::optional<std::string>("") : std::nullopt;
  // Every 4 characters carry 3 bytes, so 8 characters reserve 6.
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock keeps the bytes that padding stands for; drop one per "=".
  std::size_t padding = 0;
  // For "TWE=", EVP_DecodeBlock returns 3; one "=" trims that to 2 bytes, "Ma".
  if (text.ends_with("=="))
    padding = 2;
  else if (text.ends_with('='))
    padding = 1;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // Three bytes become four characters, rounded up: 5 bytes need 8 characters plus the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock ends with a NUL
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  // n excludes the NUL, so resizing drops it.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text) {
  // Odd length fails; empty text yields an empty vector.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_value(text[i]), lo = hex_value(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high nibble: "aF" gives 10 * 16 + 15 = 175.
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High nibble first, so 0x3c becomes "3c".
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

bool digest_matches(const Sha256Digest& digest, std::string_view expected_hex) {
  // The digest is rendered lowercase and compared ignoring ASCII case, so uppercase expected text
  // matches too.
  return equal_ignoring_ascii_case(hex_lower(digest), expected_hex);
}

}  // namespace zelq::crypto
