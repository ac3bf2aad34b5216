#include "infra/release/minisign.hpp"

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "infra/crypto/crypto.hpp"

namespace zelq::release {
namespace {

using Result = std::expected<std::string, std::string>;

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

bool verify(std::string_view key, std::string_view signature, std::string_view message) {
  return crypto::ed25519_verify(
      std::span<const std::uint8_t, 32>(reinterpret_cast<const std::uint8_t*>(key.data()), 32),
      std::span<const std::uint8_t, 64>(reinterpret_cast<const std::uint8_t*>(signature.data()),
                                        64),
      message);
}

Result failure(std::string text) {
  return std::unexpected(std::move(text));
}

// A signature file read against a public key: everything but the message itself checked.
struct Signature {
  std::string algorithm;  // "Ed" signs the message, "ED" its BLAKE2b-512
  std::string key;        // the public key's 32 bytes
  std::string signature;  // 64 bytes, over the message or its hash
  std::string global;     // 64 bytes, over the signature and the trusted comment
  std::string comment;    // the trusted comment
};

std::expected<Signature, std::string> parse(std::string_view signature_file,
                                            std::string_view public_key_file) {
  const auto refused = [](std::string text) { return std::unexpected(std::move(text)); };
  // Public key file: a comment line, then Base64 of "Ed" + key id (8) + key (32).
  const auto key_lines = lines_of(public_key_file);
  if (key_lines.size() < 2) return refused("invalid public key");
  const auto key = crypto::base64_decode(key_lines[1]);
  if (!key || key->size() != 42 || key->substr(0, 2) != "Ed") return refused("invalid public key");

  // Signature file: untrusted comment, Base64 of algorithm (2) + key id (8) + signature (64),
  // "trusted comment: " and its text, Base64 of the global signature (64).
  const auto sig_lines = lines_of(signature_file);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (sig_lines.size() < 4 || !sig_lines[2].starts_with(trusted_prefix))
    return refused("invalid signature");
  const auto sig = crypto::base64_decode(sig_lines[1]);
  const auto global = crypto::base64_decode(sig_lines[3]);
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return refused("invalid signature");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return refused("unsupported signature algorithm");
  if (sig->substr(2, 8) != key->substr(2, 8))
    return refused("the signature was made with another key");
  return Signature{.algorithm = algorithm,
                   .key = key->substr(10, 32),
                   .signature = sig->substr(10, 64),
                   .global = *global,
                   .comment = std::string(sig_lines[2].substr(trusted_prefix.size()))};
}

// `message`: the data for "Ed", its BLAKE2b-512 for "ED".
Result check(const Signature& s, std::string_view message) {
  if (!verify(s.key, s.signature, message)) return failure("signature verification failed");
  if (!verify(s.key, s.global, s.signature + s.comment))
    return failure("trusted comment verification failed");
  return s.comment;
}

std::string_view bytes_of(const crypto::Blake2b512Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace

Result minisign_verify(std::string_view data, std::string_view signature_file,
                       std::string_view public_key_file) {
  const auto s = parse(signature_file, public_key_file);
  if (!s) return std::unexpected(s.error());
  if (s->algorithm == "ED") return check(*s, bytes_of(crypto::blake2b512(data)));
  return check(*s, data);
}

std::expected<VerifiedFile, std::string> minisign_verify_file(std::FILE* file,
                                                              std::string_view signature_file,
                                                              std::string_view public_key_file) {
  const auto s = parse(signature_file, public_key_file);
  if (!s) return std::unexpected(s.error());
  // A prehashed signature needs only the hash; a legacy one the bytes themselves.
  const bool prehashed = s->algorithm == "ED";
  crypto::Blake2b512 hash;
  std::string whole;
  // 1 MiB: large enough for full hashing speed, small enough to stay in cache.
  constexpr std::size_t chunk = 1 << 20;
  auto buffer = std::make_unique_for_overwrite<char[]>(chunk);
  std::size_t n = 0;
  while ((n = std::fread(buffer.get(), 1, chunk, file)) > 0) {
    hash.update({buffer.get(), n});
    if (!prehashed) whole.append(buffer.get(), n);
  }
  if (std::ferror(file) != 0)
    return std::unexpected("the signed file could not be read: "
                           + std::generic_category().message(errno));
  VerifiedFile verified{.trusted_comment = {}, .digest = hash.finish()};
  auto comment = check(*s, prehashed ? bytes_of(verified.digest) : std::string_view(whole));
  if (!comment) return std::unexpected(std::move(comment.error()));
  verified.trusted_comment = std::move(*comment);
  return verified;
}

std::optional<std::string_view> signed_file_name(std::string_view trusted_comment) {
  constexpr std::string_view key = "file:";
  while (!trusted_comment.empty()) {
    const std::size_t tab = trusted_comment.find('\t');
    const std::string_view field = trusted_comment.substr(0, tab);
    if (field.starts_with(key)) return field.substr(key.size());
    if (tab == std::string_view::npos) break;
    trusted_comment.remove_prefix(tab + 1);
  }
  return std::nullopt;
}

}  // namespace zelq::release
