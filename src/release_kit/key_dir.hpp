// The folder of a maker's keys, as `zelq-release keygen` makes it:
//   feed.key    the Ed25519 key that signs the television feeds (PKCS #8 PEM, as `openssl genpkey
//               -algorithm ed25519` writes it, or encrypted as `openssl pkcs8 -topk8 -scrypt`
//               writes it), owner-only
//   feed.pub    its public key, 64 hex digits and a line feed: ZELQ_FEED_VERIFY_KEY
//   update.key  the minisign key that signs installer updates (minisign's own format, encrypted
//               or not), owner-only
//   update.pub  its minisign public key file; ZELQ_UPDATER_PUBKEY is the file's Base64
// Every secret key is checked against its public key when it is read, so that keys of two
// releases mixed in one folder are found before anything is signed.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "release_kit/ed25519_key.hpp"
#include "release_kit/kit_failure.hpp"
#include "release_kit/minisign_secret_key.hpp"

namespace zelq::release_kit {

struct KeyDir {
  std::filesystem::path dir;

  std::filesystem::path feed_key() const { return dir / "feed.key"; }
  std::filesystem::path feed_pub() const { return dir / "feed.pub"; }
  std::filesystem::path update_key() const { return dir / "update.key"; }
  std::filesystem::path update_pub() const { return dir / "update.pub"; }
};

// Told about what deserves a word but stops nothing (a key file others can read).
using Warn = std::function<void(std::string_view)>;

// Makes the folder (owner-only; an existing one must be empty) with a new key pair of each kind,
// both secret keys encrypted with `passphrase` when one is given (update.key at `limits`). On
// failure nothing of it is left but the folder.
std::expected<void, KitFailure> make_keys(const KeyDir& keys,
                                          std::optional<std::string_view> passphrase,
                                          ScryptLimits limits = minisign_limits);

// The feed's public key: 64 lower-case hex digits.
std::expected<std::string, KitFailure> load_feed_pub(const KeyDir& keys);
// feed.key, encrypted or not (one made before keys were encrypted too); `passphrase` is asked
// only when it is.
std::expected<Ed25519Key, KitFailure> load_feed_key(const KeyDir& keys,
                                                    const PassphraseSource& passphrase,
                                                    const Warn& warn);

// The text of update.pub, checked to hold a minisign public key.
std::expected<std::string, KitFailure> load_update_pub(const KeyDir& keys);
std::expected<MinisignSecretKey, KitFailure> load_update_key(const KeyDir& keys,
                                                             const PassphraseSource& passphrase,
                                                             const Warn& warn);

// "-DZELQ_FEED_VERIFY_KEY=<hex> -DZELQ_UPDATER_PUBKEY=<Base64>": a build that trusts these keys.
std::expected<std::string, KitFailure> build_settings(const KeyDir& keys);

}  // namespace zelq::release_kit
