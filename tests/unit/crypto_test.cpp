/*
 * Checks the crypto helpers against fixed expected values. SHA-256 is tested over whole strings,
 * incremental pieces and files. Ed25519 verification is tested with one known key and signature,
 * including a changed message and a flipped signature bit. Hex decoding is tested for strictness,
 * and digest comparison for tolerating letter case only.
 */
#include "infra/crypto/crypto.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace zelq::crypto {
namespace {

TEST(Sha256, KnownAnswers) {
  EXPECT_EQ(hex_lower(sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(hex_lower(sha256("")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, PiecesAndFilesAgreeWithTheWhole) {
  // At 3 MiB plus 17 bytes, the 100,000-byte pieces do not divide the data evenly. substr shortens
  // the last piece to what remains, so the incremental path also handles a partial final piece.
  std::string data(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 % 251);
  Sha256 pieces;
  for (std::size_t at = 0; at < data.size(); at += 100'000)
    pieces.update(std::string_view(data).substr(at, 100'000));
  const auto whole = sha256(data);
  EXPECT_EQ(pieces.finish(), whole);

  test::TempDir tmp;
  test::write_file(tmp / "f", data);
  EXPECT_EQ(sha256_file(tmp / "f"), whole);
  // A missing file gives an empty result, not the digest of no bytes.
  EXPECT_FALSE(sha256_file(tmp / "missing"));
}

TEST(Ed25519, Rfc8032FirstVector) {
  const auto key = *hex_decode("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  auto sig = *hex_decode(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
      "b4"
      "6bd25bf5f0595bbe24655141438e7a100b");
  const std::span<const std::uint8_t, 32> k(key.data(), 32);
  EXPECT_TRUE(ed25519_verify(k, std::span<const std::uint8_t, 64>(sig.data(), 64), ""));
  EXPECT_FALSE(ed25519_verify(k, std::span<const std::uint8_t, 64>(sig.data(), 64), "x"));
  // A single flipped bit must turn the valid signature into a rejected one.
  sig[0] ^= 1;
  EXPECT_FALSE(ed25519_verify(k, std::span<const std::uint8_t, 64>(sig.data(), 64), ""));
}

TEST(Hex, DecodesBothCasesAndRejectsTheRest) {
  EXPECT_EQ(hex_decode("00aFfF"), (std::vector<std::uint8_t>{0x00, 0xAF, 0xFF}));
  EXPECT_EQ(hex_decode(""), std::vector<std::uint8_t>{});
  // Odd length, non-hex digits, surrounding spaces, a 0x prefix and a sign are all refused; only
  // whole pairs of hex digits decode.
  for (std::string_view bad : {"0", "abc", "0g", " 00", "00 ", "0x00", "+1"})
    EXPECT_FALSE(hex_decode(bad)) << bad;
}

TEST(DigestMatches, IgnoresLetterCaseButNothingElse) {
  const auto d = sha256("abc");
  const std::string hex = hex_lower(d);
  std::string upper = hex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(digest_matches(d, hex));
  EXPECT_TRUE(digest_matches(d, upper));
  // Anything other than case differs: added spaces, a prefix, or a missing digit is a mismatch.
  EXPECT_FALSE(digest_matches(d, hex + " "));
  EXPECT_FALSE(digest_matches(d, " " + hex));
  EXPECT_FALSE(digest_matches(d, "sha256:" + hex));
  EXPECT_FALSE(digest_matches(d, hex.substr(1)));
}

}  // namespace
}  // namespace zelq::crypto
