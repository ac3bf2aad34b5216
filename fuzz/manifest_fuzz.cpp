// A release manifest and its signature, as the feed delivers them. Half the inputs are signed
// here with the build's test feed key, so that the checks after the signature are reached too.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "domain/rfc3339.hpp"
#include "fuzz_input.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/release/feed_freshness.hpp"
#include "infra/release/update_feed.hpp"

namespace {

EVP_PKEY* feed_key() {
  static EVP_PKEY* key = [] {
    BIO* bio = BIO_new_file(ZELQ_FEED_KEY_FILE, "r");
    EVP_PKEY* k = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return k;
  }();
  return key;
}

std::string signature_hex(std::string_view message) {
  unsigned char signature[64];
  std::size_t length = sizeof signature;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, feed_key());
  EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(message.data()),
                 message.size());
  EVP_MD_CTX_free(ctx);
  return zelq::crypto::hex_lower({signature, length});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq;
  if (size == 0) return 0;
  const bool sign = data[0] & 1;
  const auto parts = fuzz::parts_of(fuzz::text_of(data + 1, size - 1), 3);
  const std::string signature = sign ? signature_hex(parts[0]) : std::string(parts[1]);
  const std::string_view app = parts[2].empty() ? "com.zelq.iptvplayer" : parts[2];
  auto manifest = release::parse_signed_for(parts[0], signature, config::feed_verify_key, app);
  if (manifest) {
    if (manifest->app_id != app || !manifest->url.starts_with("https://")) __builtin_trap();
    // A date that was let through is one: the freshness check can always order it.
    if (manifest->published && !parse_rfc3339(*manifest->published)) __builtin_trap();
    const auto newest = parse_rfc3339("2026-06-01T00:00:00Z");
    if (!release::check_fresh(*manifest, newest) && manifest->published
        && *parse_rfc3339(*manifest->published) >= *newest)
      __builtin_trap();
    (void)release::verify_package(parts[1], *manifest);
  } else if (!sign && manifest.error().kind != release::FeedError::Kind::BadSignature) {
    __builtin_trap();  // nothing but a signed manifest gets past the signature
  }
  return 0;
}
