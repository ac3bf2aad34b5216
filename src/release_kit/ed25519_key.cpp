#include "release_kit/ed25519_key.hpp"

#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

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

// Never prompts: a key that needs a password is refused instead.
int no_password(char*, int, int, void*) {
  return -1;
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

std::expected<Ed25519Key, std::string> Ed25519Key::from_pem(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key =
      bio == nullptr ? nullptr : PEM_read_bio_PrivateKey(bio, nullptr, no_password, nullptr);
  BIO_free(bio);
  if (key == nullptr) return std::unexpected(openssl_error("not an unencrypted PEM private key"));
  Ed25519Key out(key);
  if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519)
    return std::unexpected(std::string("not an Ed25519 key"));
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
