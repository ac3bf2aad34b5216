#include "release_kit/ed25519_key.hpp"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace zelq::release_kit {
namespace {

// The newest error OpenSSL queued, as its text; the queue is emptied.
std::string openssl_error(std::string_view what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "unknown error";
  if (code != 0) ERR_error_string_n(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

constexpr std::string_view encrypted_label = "-----BEGIN ENCRYPTED PRIVATE KEY-----";

// scrypt's parameters for an encrypted key: N and r at the most memory OpenSSL's reader allows
// itself (32 MiB, less N+2 blocks), p for about a second of work.
constexpr std::uint64_t scrypt_n = 1 << 14, scrypt_r = 8, scrypt_p = 16;

// Hands OpenSSL the passphrase of the source `u` points to, never prompting; none: -1.
int from_source(char* buffer, int size, int, void* u) {
  const auto& source = *static_cast<const PassphraseSource*>(u);
  const std::optional<std::string_view> passphrase = source ? source() : std::nullopt;
  if (!passphrase || passphrase->size() > static_cast<std::size_t>(size)) return -1;
  std::copy(passphrase->begin(), passphrase->end(), buffer);  // OpenSSL wipes its buffer
  return static_cast<int>(passphrase->size());
}

}  // namespace

void Ed25519Key::Free::operator()(EVP_PKEY* key) const {
  EVP_PKEY_free(key);
}

std::expected<Ed25519Key, std::string> Ed25519Key::generate() {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY* key = nullptr;
  const bool ok =
      ctx != nullptr && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) return std::unexpected(openssl_error("cannot make an Ed25519 key"));
  return Ed25519Key(key);
}

std::expected<Ed25519Key, std::string> Ed25519Key::from_seed(
    std::span<const std::uint8_t, 32> seed) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
  if (key == nullptr) return std::unexpected(openssl_error("not an Ed25519 key"));
  return Ed25519Key(key);
}

bool Ed25519Key::is_encrypted_pem(std::string_view pem) {
  return pem.find(encrypted_label) != std::string_view::npos;
}

std::expected<Ed25519Key, KitFailure> Ed25519Key::from_pem(std::string_view pem,
                                                           const PassphraseSource& passphrase) {
  const bool encrypted = is_encrypted_pem(pem);
  if (encrypted && !(passphrase && passphrase()))
    return std::unexpected(
        KitFailure{KitFault::NoPassphrase, "the key is encrypted and no passphrase was given"});
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  // The callback's data: PEM_read_bio_PrivateKey takes it as void*, and only reads it.
  void* source = const_cast<PassphraseSource*>(&passphrase);
  EVP_PKEY* key =
      bio == nullptr ? nullptr : PEM_read_bio_PrivateKey(bio, nullptr, from_source, source);
  BIO_free(bio);
  if (key == nullptr && encrypted) {
    ERR_clear_error();
    return std::unexpected(KitFailure{KitFault::WrongPassphrase, "wrong passphrase"});
  }
  if (key == nullptr)
    return std::unexpected(
        KitFailure{KitFault::KeyUnreadable, openssl_error("not a PEM private key")});
  Ed25519Key out(key);
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
    return std::unexpected(KitFailure{KitFault::KeyUnreadable, "not an Ed25519 key"});
  return out;
}

std::string Ed25519Key::to_pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string out;
  if (bio != nullptr
      && PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    out.assign(data, static_cast<std::size_t>(n));
  }
  BIO_free(bio);
  return out;
}

std::expected<std::string, std::string> Ed25519Key::to_encrypted_pem(
    std::string_view passphrase) const {
  X509_ALGOR* pbe =
      PKCS5_pbe2_set_scrypt(EVP_aes_256_cbc(), nullptr, 0, nullptr, scrypt_n, scrypt_r, scrypt_p);
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(m_key.get());
  X509_SIG* encrypted =
      pbe == nullptr || info == nullptr
          ? nullptr
          : PKCS8_set0_pbe(passphrase.data(), static_cast<int>(passphrase.size()), info, pbe);
  PKCS8_PRIV_KEY_INFO_free(info);  // wipes the key it held
  if (encrypted == nullptr) {
    X509_ALGOR_free(pbe);
    return std::unexpected(openssl_error("cannot encrypt the key"));
  }
  BIO* bio = BIO_new(BIO_s_mem());
  std::string out;
  if (bio != nullptr && PEM_write_bio_PKCS8(bio, encrypted) == 1) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    out.assign(data, static_cast<std::size_t>(n));
  }
  BIO_free(bio);
  X509_SIG_free(encrypted);  // and the algorithm with it
  if (out.empty()) return std::unexpected(openssl_error("cannot write the encrypted key"));
  return out;
}

Ed25519Key::Seed Ed25519Key::seed() const {
  Seed out{};
  std::size_t length = out.size();
  EVP_PKEY_get_raw_private_key(m_key.get(), out.data(), &length);
  return out;
}

Ed25519Key::PublicKey Ed25519Key::public_key() const {
  PublicKey out{};
  std::size_t length = out.size();
  EVP_PKEY_get_raw_public_key(m_key.get(), out.data(), &length);
  return out;
}

Ed25519Key::Signature Ed25519Key::sign(std::string_view message) const {
  Signature out{};
  std::size_t length = out.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 signs the message itself in one pass: no digest is named.
  if (ctx == nullptr || EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key.get()) != 1
      || EVP_DigestSign(ctx, out.data(), &length,
                        reinterpret_cast<const unsigned char*>(message.data()), message.size())
             != 1) {
    EVP_MD_CTX_free(ctx);
    throw std::runtime_error(openssl_error("Ed25519 signing failed"));
  }
  EVP_MD_CTX_free(ctx);
  return out;
}

}  // namespace zelq::release_kit
