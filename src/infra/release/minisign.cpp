#include "infra/release/minisign.hpp"

#include <vector>

#include "infra/release/crypto.hpp"

namespace zelq::installer_update {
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

}  // namespace

Result minisign_verify(std::string_view data, std::string_view signature_file,
                       std::string_view public_key_file) {
  // Public key file: a comment line, then Base64 of "Ed" + key id (8) + key (32).
  const auto key_lines = lines_of(public_key_file);
  if (key_lines.size() < 2) return failure("invalid public key");
  const auto key = crypto::base64_decode(key_lines[1]);
  if (!key || key->size() != 42 || key->substr(0, 2) != "Ed") return failure("invalid public key");

  // Signature file: untrusted comment, Base64 of algorithm (2) + key id (8) + signature (64),
  // "trusted comment: " and its text, Base64 of the global signature (64).
  const auto sig_lines = lines_of(signature_file);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (sig_lines.size() < 4 || !sig_lines[2].starts_with(trusted_prefix))
    return failure("invalid signature");
  const auto sig = crypto::base64_decode(sig_lines[1]);
  const auto global = crypto::base64_decode(sig_lines[3]);
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return failure("invalid signature");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return failure("unsupported signature algorithm");
  if (sig->substr(2, 8) != key->substr(2, 8))
    return failure("the signature was made with another key");

  const std::string_view public_key = std::string_view(*key).substr(10, 32);
  const std::string_view signature = std::string_view(*sig).substr(10, 64);
  bool ok = false;
  if (algorithm == "ED") {
    const auto digest = crypto::blake2b512(data);
    ok = verify(public_key, signature,
                std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  } else {
    ok = verify(public_key, signature, data);
  }
  if (!ok) return failure("signature verification failed");

  const std::string_view comment = sig_lines[2].substr(trusted_prefix.size());
  if (!verify(public_key, *global, std::string(signature) + std::string(comment)))
    return failure("trusted comment verification failed");
  return std::string(comment);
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

}  // namespace zelq::installer_update
