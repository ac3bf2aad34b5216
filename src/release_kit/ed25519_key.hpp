// An Ed25519 secret key on OpenSSL 3: made, read and written, and signing with it. Verification
// is the installer's own (infra/crypto/crypto.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "release_kit/kit_failure.hpp"
#include "release_kit/secret_text.hpp"

typedef struct evp_pkey_st EVP_PKEY;

namespace zelq::release_kit {

class Ed25519Key {
 public:
  using Seed = std::array<std::uint8_t, 32>;
  using PublicKey = std::array<std::uint8_t, 32>;
  using Signature = std::array<std::uint8_t, 64>;

  // A new key from the system's random source.
  static std::expected<Ed25519Key, std::string> generate();
  // The key whose RFC 8032 private key (the seed) is `seed`.
  static std::expected<Ed25519Key, std::string> from_seed(std::span<const std::uint8_t, 32> seed);
  // A PKCS #8 PEM text ("BEGIN PRIVATE KEY"), as `openssl genpkey -algorithm ed25519` writes it,
  // or encrypted ("BEGIN ENCRYPTED PRIVATE KEY"), as to_encrypted_pem writes it; `passphrase` is
  // asked only then (nullopt from it: NoPassphrase). A wrong passphrase is WrongPassphrase;
  // anything but an Ed25519 key is KeyUnreadable.
  static std::expected<Ed25519Key, KitFailure> from_pem(std::string_view pem,
                                                        const PassphraseSource& passphrase = {});
  // Whether `pem` holds an encrypted key.
  static bool is_encrypted_pem(std::string_view pem);

  std::string to_pem() const;
  // Encrypted PKCS #8 (PBES2: scrypt, AES-256-CBC), as `openssl pkcs8 -topk8 -scrypt` writes it
  // and `openssl pkey` reads it; scrypt's cost is the most OpenSSL's reader allows itself.
  std::expected<std::string, std::string> to_encrypted_pem(std::string_view passphrase) const;
  Seed seed() const;
  PublicKey public_key() const;
  Signature sign(std::string_view message) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit Ed25519Key(EVP_PKEY* key) : m_key(key) {}
  std::unique_ptr<EVP_PKEY, Free> m_key;
};

}  // namespace zelq::release_kit
