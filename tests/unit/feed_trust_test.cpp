// The trust decision on a release manifest, case by case.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "infra/crypto/crypto.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::release {
namespace {

using Kind = FeedError::Kind;

// An Ed25519 key pair made for the test.
class Signer {
 public:
  // Each instance generates a fresh key pair, so signer and stranger never share a key.
  Signer() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &m_key);
    EVP_PKEY_CTX_free(ctx);
  }
  ~Signer() { EVP_PKEY_free(m_key); }

  // An Ed25519 public key is 32 bytes, giving 64 lowercase hex digits; the cases cut it to 62
  // digits to get a key of the wrong length.
  std::string public_hex() const {
    std::uint8_t raw[32];
    std::size_t len = sizeof raw;
    EVP_PKEY_get_raw_public_key(m_key, raw, &len);
    return crypto::hex_lower(raw);
  }

  // Ed25519 signs the message whole with no separate digest, which is why EVP_DigestSignInit gets
  // a null digest; the 64-byte signature becomes 128 hex digits.
  std::string sign_hex(std::string_view message) const {
    std::uint8_t sig[64];
    std::size_t len = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(message.data()),
                   message.size());
    EVP_MD_CTX_free(ctx);
    return crypto::hex_lower(sig);
  }

 private:
  EVP_PKEY* m_key = nullptr;
};

// The app id that parse_signed_for is asked to accept throughout; the cases vary the manifest's
// app id against it to get WrongApp.
constexpr std::string_view webos = "com.zelq.iptvplayer";
// The digest written into every generated manifest; VerifyIpk expects it to match the package
// bytes "abc".
constexpr std::string_view digest =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Builds the manifest by plain string joining, so a caller can put in a bad url, a wrong app id,
// or, through tail, extra or repeated members.
std::string manifest(std::string_view url = "https://cdn.example/zelq.ipk",
                     std::string_view app = webos, std::string_view tail = R"(,"notes":"fixes")") {
  return R"({"version":"1.4.0","appId":")" + std::string(app) + R"(","url":")" + std::string(url)
         + R"(","sha256":")" + std::string(digest) + "\"" + std::string(tail) + "}";
}

// Upper-cases ASCII letters; the cast to unsigned char keeps std::toupper defined for bytes above
// 127.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(ParseSignedFor, AcceptsAGoodManifestInEveryValidSpelling) {
  const Signer signer;
  const std::string m = manifest();
  const std::string sig = signer.sign_hex(m);
  // The signature text may carry surrounding white space and upper-case hex digits; all five
  // spellings must give the same manifest.
  for (const std::string& signature :
       {sig, sig + "\n", upper(sig), "  " + sig + "\r\n", "\t" + upper(sig) + " "}) {
    auto result = parse_signed_for(m, signature, signer.public_hex(), webos);
    ASSERT_TRUE(result) << signature;
    // The fifth field is the notes, taken from the default tail.
    EXPECT_EQ(*result, (ReleaseManifest{"1.4.0", std::string(webos), "https://cdn.example/zelq.ipk",
                                        std::string(digest), "fixes"}));
  }
}

TEST(ParseSignedFor, EachFaultGivesItsVariantAndTheFirstCheckDecides) {
  const Signer signer, stranger;
  const std::string good = manifest();
  const std::string sig = signer.sign_hex(good);
  const std::string key = signer.public_hex();

  struct Case {
    std::string name, bytes, signature, key;
    Kind expected;
  };
  // Signs the case's own bytes, so such a case passes the signature check and exercises the checks
  // after it.
  auto signed_case = [&](std::string name, std::string bytes, Kind expected) {
    return Case{std::move(name), bytes, signer.sign_hex(bytes), key, expected};
  };
  std::string changed = good;
  // The replaced byte is the quote that closes the notes value, so these bytes are also broken
  // JSON; they still fail as BadSignature because the signature is checked first.
  changed[changed.size() - 2] = ' ';  // one byte, even white space

  // Together the cases fix the order of the checks: signature, then JSON shape and members, then
  // app id, then url scheme. So a wrong app with an http url gives WrongApp, and a repeated key
  // with a wrong app gives BadManifest.
  const Case cases[] = {
      {"key of 62 digits", good, sig, key.substr(2), Kind::BadSignature},
      {"key not hex", good, sig, "zz" + key.substr(2), Kind::BadSignature},
      {"signature of 126 digits", good, sig.substr(2), key, Kind::BadSignature},
      {"signature of 130 digits", good, sig + "00", key, Kind::BadSignature},
      {"signature of odd length", good, sig.substr(1), key, Kind::BadSignature},
      {"signature with a non-hex digit", good, "g" + sig.substr(1), key, Kind::BadSignature},
      {"signature by another key", good, stranger.sign_hex(good), key, Kind::BadSignature},
      {"one changed byte", changed, sig, key, Kind::BadSignature},
      {"trailing line break added", good + "\n", sig, key, Kind::BadSignature},
      // The signature is checked before the JSON: broken JSON with a bad signature is a
      // signature failure, so nothing unsigned is ever parsed.
      {"unsigned broken JSON", "{not json", sig, key, Kind::BadSignature},
      signed_case("signed broken JSON", "{not json", Kind::BadManifest),
      signed_case("trailing text", good + " x", Kind::BadManifest),
      signed_case("not an object", "[]", Kind::BadManifest),
      signed_case("notes null", manifest("https://a/b", webos, R"(,"notes":null)"),
                  Kind::BadManifest),
      signed_case("version a number",
                  R"({"version":1,"appId":"com.zelq.iptvplayer","url":"https://a","sha256":"00"})",
                  Kind::BadManifest),
      signed_case("missing url", R"({"version":"1","appId":"com.zelq.iptvplayer","sha256":"00"})",
                  Kind::BadManifest),
      signed_case("duplicate key", manifest("https://a/b", webos, R"(,"version":"2")"),
                  Kind::BadManifest),
      signed_case("duplicate key with a wrong app", manifest("http://a", "x", R"(,"appId":"y")"),
                  Kind::BadManifest),
      signed_case("the other platform's app", manifest("https://a/b", "zelqIPTVpl.VADIZIVUZadado"),
                  Kind::WrongApp),
      signed_case("app id in another case", manifest("https://a/b", "COM.zelq.iptvplayer"),
                  Kind::WrongApp),
      signed_case("wrong app and http url", manifest("http://a/b", "x"), Kind::WrongApp),
      signed_case("http url", manifest("http://cdn.example/zelq.ipk"), Kind::InsecureUrl),
      signed_case("upper-case scheme", manifest("HTTPS://cdn.example/zelq.ipk"), Kind::InsecureUrl),
      signed_case("scheme only, 7 bytes", manifest("https:/"), Kind::InsecureUrl),
  };
  for (const Case& c : cases) {
    auto result = parse_signed_for(c.bytes, c.signature, c.key, webos);
    ASSERT_FALSE(result) << c.name;
    // The variants are compared through to_string, so a failing case prints their names.
    EXPECT_EQ(to_string(result.error().kind), to_string(c.expected)) << c.name;
  }
}

// Without notes the manifest parses with empty notes; members the parser does not know, of any
// type, are let through.
TEST(ParseSignedFor, NotesAreOptionalAndUnknownKeysIgnored) {
  const Signer signer;
  const std::string without = manifest("https://a/b", webos, "");
  auto a = parse_signed_for(without, signer.sign_hex(without), signer.public_hex(), webos);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->notes, "");
  const std::string extra = manifest("https://a/b", webos, R"(,"channel":"beta","size":5)");
  EXPECT_TRUE(parse_signed_for(extra, signer.sign_hex(extra), signer.public_hex(), webos));
}

// Only the case of the hex letters may differ; any extra space, line break or prefix around the
// digest gives DigestMismatch.
TEST(VerifyIpk, ComparesTheDigestExactlyButForLetterCase) {
  ReleaseManifest m{"1", std::string(webos), "https://a", std::string(digest), ""};
  EXPECT_TRUE(verify_package("abc", m));
  m.sha256 = upper(std::string(digest));
  EXPECT_TRUE(verify_package("abc", m));
  for (std::string bad : {std::string(digest) + " ", " " + std::string(digest),
                          std::string(digest) + "\n", "sha256:" + std::string(digest)}) {
    m.sha256 = bad;
    EXPECT_EQ(verify_package("abc", m).error().kind, Kind::DigestMismatch) << bad;
  }
  // The empty package matches this digest while "abc" does not, so the result depends on the
  // package bytes, not just on the digest's form.
  m.sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  EXPECT_TRUE(verify_package("", m)) << "an empty package matches only the digest of nothing";
  EXPECT_FALSE(verify_package("abc", m));
}

// Both feed URLs are built from config::release_host and a fixed path, and the signature URL is
// the manifest URL with .sig appended.
TEST(Feeds, LiveOnTheReleaseHost) {
  EXPECT_EQ(WEBOS_FEED.manifest_url,
            "https://" + std::string(config::release_host) + "/webos/latest.json");
  EXPECT_EQ(WEBOS_FEED.signature_url, WEBOS_FEED.manifest_url + ".sig");
  EXPECT_EQ(WEBOS_FEED.app_id, "com.zelq.iptvplayer");
  EXPECT_EQ(SAMSUNG_FEED.manifest_url,
            "https://" + std::string(config::release_host) + "/samsung/latest.json");
  EXPECT_EQ(SAMSUNG_FEED.app_id, "zelqIPTVpl.VADIZIVUZadado");
}

}  // namespace
}  // namespace zelq::release
