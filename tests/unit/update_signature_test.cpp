// The self-updater's minisign check, against keys and signatures made by the real minisign CLI.
#include <gtest/gtest.h>

#include "infra/os/files.hpp"
#include "infra/release/minisign.hpp"
#include "support/child.hpp"
#include "support/minisign_key.hpp"
#include "support/temp_dir.hpp"

namespace zelq::release {
namespace {

namespace fs = std::filesystem;

// Keys and signatures made by Debian's minisign CLI, at test time.
class UpdateSignature : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string data = std::string(10'000, 'u') + " update package";

  test::MinisignKey k{dir.path(), "k"}, other{dir.path(), "other"};

  std::string sign(const test::MinisignKey& key, bool legacy) const {
    return key.sign(data, "zelq 0.3.1", legacy);
  }
};

TEST_F(UpdateSignature, PrehashedAndLegacySignaturesVerify) {
  EXPECT_TRUE(minisign_verify(data, sign(k, false), k.pub()));
  EXPECT_TRUE(minisign_verify(data, sign(k, true), k.pub()));
}

// A downloaded package is checked from its open file, read in pieces larger and smaller than the
// reader's, with the same verdicts as in memory; the check gives the BLAKE2b-512 of what it read.
TEST_F(UpdateSignature, AFileVerifiesAsItsBytesDo) {
  const std::string big = std::string(3 << 20, 'p') + "tail";
  const auto verify = [&](const fs::path& file, const std::string& signature) {
    const files::FilePtr in = files::open(file, "rb");
    return minisign_verify_file(in.get(), signature, k.pub());
  };
  for (const std::string& bytes : {data, big}) {
    const fs::path file = dir / "package";
    test::write_file(file, bytes);
    for (const bool legacy : {false, true}) {
      const std::string signature = k.sign(bytes, "zelq 0.3.1", legacy);
      const auto verified = verify(file, signature);
      ASSERT_TRUE(verified) << verified.error();
      EXPECT_EQ(verified->trusted_comment, "zelq 0.3.1");
      EXPECT_EQ(verified->digest, crypto::blake2b512(bytes));
      std::string flipped = bytes;
      flipped[bytes.size() - 1] ^= 1;
      test::write_file(file, flipped);
      EXPECT_EQ(verify(file, signature).error(), "signature verification failed");
      test::write_file(file, bytes);
    }
  }
}

TEST_F(UpdateSignature, EveryAlterationFails) {
  const std::string signature = sign(k, false);
  std::string flipped = data;
  flipped[5] ^= 1;
  EXPECT_EQ(minisign_verify(flipped, signature, k.pub()).error(), "signature verification failed");

  std::string comment = signature;
  comment.replace(comment.find("zelq 0.3.1"), 10, "zelq 9.9.9");
  EXPECT_EQ(minisign_verify(data, comment, k.pub()).error(), "trusted comment verification failed");

  EXPECT_EQ(minisign_verify(data, sign(other, false), k.pub()).error(),
            "the signature was made with another key");
  EXPECT_FALSE(minisign_verify(data, signature.substr(0, signature.size() / 2), k.pub()));

  // The other key's id on our signature: the ids differ even though the bytes are ours.
  const auto lines = test::lines_of(signature);
  const auto other_lines = test::lines_of(sign(other, false));
  std::string swapped = lines[0] + "\n" + lines[1].substr(0, 2) + other_lines[1].substr(2, 12)
                        + lines[1].substr(14) + "\n" + lines[2] + "\n" + lines[3] + "\n";
  EXPECT_FALSE(minisign_verify(data, swapped, k.pub()));
}

}  // namespace
}  // namespace zelq::release
