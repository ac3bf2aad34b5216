// minisign's key files and signatures, made here (with libsodium, as minisign makes them) so that
// what the installer's update check verifies and what Debian's minisign makes and reads are the
// same files:
//   secret key: "untrusted comment: ...", then Base64 of "Ed" | KDF ("Sc", or two zero bytes for
//     an unencrypted key) | "B2" | salt (32) | scrypt opslimit and memlimit (8 each, little
//     endian) | key id (8) | secret key (seed 32, public key 32) | BLAKE2b-256 checksum (32); with
//     "Sc", the last 104 bytes are XORed with scrypt of the passphrase;
//   public key: "untrusted comment: minisign public key <ID>", then Base64 of "Ed" | id | key;
//   signature: prehashed ("ED": Ed25519 over BLAKE2b-512 of the file), with minisign's default
//     trusted comment "timestamp:<unix time>\tfile:<name>\thashed" signed under a second signature.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "release_kit/ed25519_key.hpp"
#include "release_kit/kit_failure.hpp"
#include "release_kit/secret_text.hpp"

namespace zelq::release_kit {

// scrypt's cost as minisign stores it (libsodium's "opslimit" and "memlimit"), handed to
// libsodium as they are, which chooses scrypt's parameters from them.
struct ScryptLimits {
  std::uint64_t opslimit;
  std::uint64_t memlimit;
};
// What minisign uses (libsodium's "sensitive" limits): 1 GiB and about a second or two of work.
inline constexpr ScryptLimits minisign_limits{33'554'432, 1'073'741'824};

class MinisignSecretKey {
 public:
  using KeyId = std::array<std::uint8_t, 8>;

  static std::expected<MinisignSecretKey, std::string> generate();

  // The key of a secret key file's text. `passphrase` is called only when the key is encrypted;
  // nullopt from it means none can be had (NoPassphrase). A wrong passphrase is WrongPassphrase; a
  // file that is not such a key, or damaged, is KeyUnreadable.
  static std::expected<MinisignSecretKey, KitFailure> read(std::string_view file_text,
                                                           const PassphraseSource& passphrase);

  // Whether the secret key file `file_text` is encrypted (nullopt: not a minisign secret key).
  static std::optional<bool> is_encrypted(std::string_view file_text);

  // The secret key file: encrypted with `passphrase` as minisign does (scrypt at `limits`), or
  // without one unencrypted, as `minisign -G -W` writes it.
  std::expected<std::string, std::string> file_text(std::optional<std::string_view> passphrase,
                                                    ScryptLimits limits = minisign_limits) const;

  // The public key file, as `minisign -G` writes it.
  std::string public_key_file() const;

  // The .minisig text for `data` stored under `file_name` at `now`.
  std::string sign(
      std::string_view data, std::string_view file_name,
      std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) const;

  const KeyId& key_id() const { return m_key_id; }

 private:
  MinisignSecretKey(KeyId id, Ed25519Key key) : m_key_id(id), m_key(std::move(key)) {}
  KeyId m_key_id;
  Ed25519Key m_key;
};

// The key a minisign public key file holds: "Ed", the key id and the key (42 bytes); nullopt for
// anything else.
std::optional<std::string> public_key_payload(std::string_view public_key_file);

}  // namespace zelq::release_kit
