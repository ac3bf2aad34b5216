/*
 * Reads, writes and uses secret keys in minisign's file format on top of an Ed25519 key. A key
 * file is an untrusted comment line followed by a 158-byte Base64 payload: algorithm tags, scrypt
 * salt and limits, the key id, the 64-byte secret key and a BLAKE2b checksum. When the key is
 * encrypted, the id, key and checksum are XORed with a scrypt key stream, so read decrypts first
 * and then uses the checksum to tell a wrong passphrase. The same key also yields the public key
 * file and detached signatures, whose second signature covers the first signature plus a trusted
 * comment.
 */
#include "release_kit/minisign_secret_key.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sodium.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "infra/crypto/crypto.hpp"

namespace zelq::release_kit {
namespace {

constexpr std::string_view comment_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// An unencrypted key's tag is two zero bytes, so the view needs its explicit length; a plain
// literal would stop at the first NUL.
constexpr std::string_view no_kdf("\0\0", 2);

// The layout of the secret key's Base64 payload.
constexpr std::size_t salt_at = 6, ops_at = 38, mem_at = 46, keynum_at = 54, sk_at = 62,
                      chk_at = 126, secret_key_size = 158;
// The encrypted span runs from the key id to the end: 158 − 54 = 104 bytes, made up of an 8-byte
// id, a 64-byte key and a 32-byte checksum.
constexpr std::size_t encrypted_size = secret_key_size - keynum_at;  // key id, key, checksum

static_assert(minisign_limits.opslimit == crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_SENSITIVE
              && minisign_limits.memlimit == crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_SENSITIVE);
// The salt must end exactly where opslimit begins (6 + 32 = 38), or every later offset would be
// wrong.
static_assert(salt_at + crypto_pwhash_scryptsalsa208sha256_SALTBYTES == ops_at);

// The least cost libsodium derives a key at; minisign goes no lower when memory is short.
constexpr ScryptLimits smallest_limits{crypto_pwhash_scryptsalsa208sha256_OPSLIMIT_MIN,
                                       crypto_pwhash_scryptsalsa208sha256_MEMLIMIT_MIN};

// libsodium chooses its fastest code for this processor once, before its first use.
bool sodium_ready() {
  // A static local runs sodium_init only once, even across threads; a failed start is remembered,
  // so later calls fail at once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view bytes_of(const auto& array) {
  return {reinterpret_cast<const char*>(array.data()), array.size()};
}

std::uint64_t load_le64(std::string_view bytes) {
  std::uint64_t v = 0;
  // Byte 7 is shifted in first so that byte 0 ends up lowest: the little-endian order in which
  // these fields are stored.
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

std::string le64(std::uint64_t v) {
  std::string out(8, '\0');
  for (auto& c : out) {
    c = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  return out;
}

// The second line of a key or signature file, the first being a comment.
std::optional<std::string> payload_of(std::string_view text) {
  // Text that does not open with the untrusted comment line, or has no second line, is refused; a
  // trailing CR is dropped so that CRLF files still decode.
  if (!text.starts_with(comment_prefix)) return std::nullopt;
  const std::size_t first = text.find('\n');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(first + 1);
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return crypto::base64_decode(line);
}

// The checksum minisign keeps of a key: BLAKE2b-256 (not a cut BLAKE2b-512: the length is one of
// the hash's parameters) of "Ed", the id and the key.
std::string checksum(std::string_view payload) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 32);
  // Only the two-byte signature tag and the id and key are hashed, not the other tags, salt or
  // limits, so the checksum is the same whether the key is stored encrypted or not.
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(payload.data()), 2);
  crypto_generichash_update(&state,
                            reinterpret_cast<const unsigned char*>(payload.data() + keynum_at),
                            chk_at - keynum_at);
  std::string digest(32, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(digest.data()), digest.size());
  sodium_memzero(&state, sizeof state);
  return digest;
}

std::unexpected<KitFailure> unreadable(std::string detail) {
  return std::unexpected(KitFailure{KitFault::KeyUnreadable, std::move(detail)});
}

// The key stream that encrypts the id, key and checksum: scrypt at the limits as stored.
std::expected<std::string, std::string> key_stream(std::string_view passphrase,
                                                   std::string_view salt, ScryptLimits limits) {
  if (!sodium_ready()) return std::unexpected(std::string("libsodium cannot start"));
  std::string stream(encrypted_size, '\0');
  // The stream is exactly as long as the encrypted span; the empty-passphrase branch passes a real
  // empty string in place of the view's data pointer.
  if (crypto_pwhash_scryptsalsa208sha256(reinterpret_cast<unsigned char*>(stream.data()),
                                         stream.size(), passphrase.empty() ? "" : passphrase.data(),
                                         passphrase.size(),
                                         reinterpret_cast<const unsigned char*>(salt.data()),
                                         limits.opslimit, static_cast<std::size_t>(limits.memlimit))
      != 0)
    return std::unexpected(std::string("scrypt failed (not enough memory?)"));
  return stream;
}

void xor_into(std::string& payload, std::string_view stream) {
  // XOR is its own inverse, so this one call encrypts in file_text and decrypts in read.
  for (std::size_t i = 0; i < encrypted_size; ++i) payload[keynum_at + i] ^= stream[i];
}

// Wipes the referenced string when the scope ends, on every return path including early failures.
struct Cleansed {
  std::string& text;
  ~Cleansed() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

std::expected<MinisignSecretKey, std::string> MinisignSecretKey::generate() {
  auto key = Ed25519Key::generate();
  if (!key) return std::unexpected(key.error());
  KeyId id{};
  // The key id is 8 random bytes, not derived from the key; it is written into the public key file
  // and into each signature.
  if (RAND_bytes(id.data(), static_cast<int>(id.size())) != 1)
    return std::unexpected(std::string("no random bytes for a key id"));
  return MinisignSecretKey(id, std::move(*key));
}

std::optional<bool> MinisignSecretKey::is_encrypted(std::string_view file_text) {
  const auto payload = payload_of(file_text);
  // nullopt means the text is not a secret key file at all; otherwise the second tag alone
  // decides.
  if (!payload || payload->size() != secret_key_size) return std::nullopt;
  return payload->substr(2, 2) == "Sc";
}

std::expected<MinisignSecretKey, KitFailure> MinisignSecretKey::read(
    std::string_view file_text, const PassphraseSource& passphrase) {
  auto payload = payload_of(file_text);
  if (!payload || payload->size() != secret_key_size)
    return unreadable("not a minisign secret key file");
  Cleansed wipe{*payload};
  if (payload->substr(0, 2) != "Ed" || payload->substr(4, 2) != "B2")
    return unreadable("unsupported signature or checksum algorithm");
  const std::string kdf = payload->substr(2, 2);
  const std::string stored_checksum = payload->substr(chk_at);
  if (kdf == "Sc") {
    // The source is called only for an encrypted key; an empty source and a source that returns
    // nullopt both give NoPassphrase.
    const std::optional<std::string_view> secret = passphrase ? passphrase() : std::nullopt;
    if (!secret)
      return std::unexpected(
          KitFailure{KitFault::NoPassphrase, "the key is encrypted and no passphrase was given"});
    // The limits come from the file rather than from minisign_limits, so a key written with halved
    // limits on a small machine still opens.
    const ScryptLimits limits{load_le64(std::string_view(*payload).substr(ops_at, 8)),
                              load_le64(std::string_view(*payload).substr(mem_at, 8))};
    auto stream = key_stream(*secret, std::string_view(*payload).substr(salt_at, 32), limits);
    if (!stream) return std::unexpected(KitFailure{KitFault::System, stream.error()});
    xor_into(*payload, *stream);
    OPENSSL_cleanse(stream->data(), stream->size());
    // A wrong passphrase gives a different stream and so a garbled id, key and checksum; the
    // recomputed checksum failing to match is how that case is told apart from a good key.
    if (payload->substr(chk_at) != checksum(*payload))
      return std::unexpected(KitFailure{KitFault::WrongPassphrase, "wrong passphrase"});
  } else if (kdf != no_kdf) {
    return unreadable("unsupported key derivation");
  } else if (stored_checksum != std::string(32, '\0') && stored_checksum != checksum(*payload)) {
    // minisign -G -W leaves the checksum of an unencrypted key empty; one that is there must hold.
    return unreadable("the key file is damaged (its checksum does not match)");
  }

  // The 64-byte secret key is the 32-byte seed followed by the public key; rebuilding from the
  // seed and comparing the public halves catches a file whose two halves disagree.
  const std::string_view sk = std::string_view(*payload).substr(sk_at, 64);
  std::array<std::uint8_t, 32> seed{};
  std::copy(sk.begin(), sk.begin() + 32, reinterpret_cast<char*>(seed.data()));
  auto key = Ed25519Key::from_seed(seed);
  OPENSSL_cleanse(seed.data(), seed.size());
  if (!key) return std::unexpected(KitFailure{KitFault::System, key.error()});
  if (bytes_of(key->public_key()) != sk.substr(32))
    return unreadable("the key file is damaged (its public half does not match)");
  KeyId id{};
  std::copy_n(payload->begin() + keynum_at, id.size(), reinterpret_cast<char*>(id.data()));
  return MinisignSecretKey(id, std::move(*key));
}

std::expected<std::string, std::string> MinisignSecretKey::file_text(
    std::optional<std::string_view> passphrase, ScryptLimits limits) const {
  const auto seed = m_key.seed();
  // Three two-byte tags in order: signature algorithm, key derivation and checksum algorithm;
  // wrapping no_kdf in std::string keeps its two zero bytes.
  std::string payload = "Ed" + std::string(passphrase ? "Sc" : no_kdf) + "B2";
  Cleansed wipe{payload};
  std::string salt(32, '\0');
  if (passphrase && RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), 32) != 1)
    return std::unexpected(std::string("no random bytes for a salt"));
  std::optional<std::string> stream;
  if (passphrase) {
    // As minisign does: less memory when the full amount cannot be had, down to libsodium's least.
    for (;;) {
      auto made = key_stream(*passphrase, salt, limits);
      if (made) {
        stream = std::move(*made);
        break;
      }
      // For example, a failure at the sensitive limits halves both values and tries again; once
      // either would fall below libsodium's minimum, the last scrypt error is returned.
      limits = {limits.opslimit / 2, limits.memlimit / 2};
      if (limits.opslimit < smallest_limits.opslimit || limits.memlimit < smallest_limits.memlimit)
        return std::unexpected(made.error());
    }
  }
  payload += salt;
  // The limits written are the ones that actually worked, so read derives the same stream; an
  // unencrypted key stores zeros here.
  payload += passphrase ? le64(limits.opslimit) : le64(0);
  payload += passphrase ? le64(limits.memlimit) : le64(0);
  payload += bytes_of(m_key_id);
  payload += bytes_of(seed);
  payload += bytes_of(m_key.public_key());
  // The checksum is taken over the plaintext before the XOR and is then encrypted along with the
  // id and key, matching what read checks after decrypting.
  payload += checksum(payload);
  if (stream) {
    xor_into(payload, *stream);
    OPENSSL_cleanse(stream->data(), stream->size());
  }
  // The comment line is fixed text; whether the key is encrypted is carried only by the
  // key-derivation tag.
  return std::string(comment_prefix) + "minisign encrypted secret key\n"
         + crypto::base64_encode(payload) + "\n";
}

std::optional<std::string> public_key_payload(std::string_view public_key_file) {
  auto payload = payload_of(public_key_file);
  // A public key payload is 42 bytes: a 2-byte tag, an 8-byte id and a 32-byte public key.
  if (!payload || payload->size() != 42 || !payload->starts_with("Ed")) return std::nullopt;
  return payload;
}

std::string MinisignSecretKey::public_key_file() const {
  char id[17];
  // The id is shown as one little-endian 64-bit number in 16 upper-case hex digits.
  std::snprintf(id, sizeof id, "%016" PRIX64, load_le64(bytes_of(m_key_id)));
  const std::string payload =
      "Ed" + std::string(bytes_of(m_key_id)) + std::string(bytes_of(m_key.public_key()));
  return std::string(comment_prefix) + "minisign public key " + id + "\n"
         + crypto::base64_encode(payload) + "\n";
}

std::string MinisignSecretKey::sign(std::string_view data, std::string_view file_name,
                                    std::chrono::system_clock::time_point now) const {
  // Ed25519 signs the BLAKE2b-512 digest rather than the data itself; the "ED" tag, in place of
  // "Ed", and the "hashed" mark record this form.
  const auto digest = crypto::blake2b512(data);
  const auto signature = m_key.sign(bytes_of(digest));
  const long long seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The trusted comment records the signing time in Unix seconds and the file name it was signed
  // under.
  const std::string trusted =
      "timestamp:" + std::to_string(seconds) + "\tfile:" + std::string(file_name) + "\thashed";
  // The global signature covers the first signature followed by the trusted comment, binding that
  // comment to this signature.
  const auto global = m_key.sign(std::string(bytes_of(signature)) + trusted);
  return std::string(comment_prefix) + "signature from minisign secret key\n"
         + crypto::base64_encode("ED" + std::string(bytes_of(m_key_id))
                                 + std::string(bytes_of(signature)))
         + "\n" + std::string(trusted_prefix) + trusted + "\n"
         + crypto::base64_encode(bytes_of(global)) + "\n";
}

}  // namespace zelq::release_kit
