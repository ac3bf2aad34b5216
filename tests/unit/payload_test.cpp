#include "infra/release/payload.hpp"

#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "support/temp_dir.hpp"

namespace zelq::release {
namespace {

const std::string package = std::string(5000, 'p') + "end";

class PayloadTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string digest = crypto::hex_lower(crypto::sha256(package));

  std::expected<bool, std::string> verify_with(std::string_view manifest) {
    test::write_file(dir / "zelq-tv.ipk", package);
    test::write_file(dir / "manifest.json", manifest);
    return verify_shipped_package(dir / "zelq-tv.ipk", dir / "manifest.json");
  }
};

TEST_F(PayloadTest, MatchingPackageVerifiesInEitherCaseAndWithExtraKeys) {
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(verify_with(R"({"appId":"com.zelq.iptvplayer","sha256":")" + digest + "\"}"), true);
  EXPECT_EQ(verify_with(R"({"appId":"x","sha256":")" + upper + "\"}"), true);
  EXPECT_EQ(verify_with(R"( {"version":"9","appId":"x","sha256":")" + digest + "\"} \n"), true);
}

TEST_F(PayloadTest, DifferentPackageIsFalseNotAnError) {
  EXPECT_EQ(verify_with(R"({"appId":"x","sha256":")" + digest + "\\n\"}"), false);
  test::write_file(dir / "manifest.json", R"({"appId":"x","sha256":")" + digest + "\"}");
  test::write_file(dir / "zelq-tv.ipk", package.substr(0, package.size() - 1));
  EXPECT_EQ(verify_shipped_package(dir / "zelq-tv.ipk", dir / "manifest.json"), false);
}

TEST_F(PayloadTest, InvalidManifestOrMissingFilesAreErrors) {
  for (std::string_view manifest :
       {R"({"sha256":"00"})", R"({"appId":null,"sha256":"00"})", R"({"appId":"x","sha256":1})",
        R"({"appId":"x","appId":"y","sha256":"00"})", "{", "\xFF"}) {
    EXPECT_FALSE(verify_with(manifest).has_value()) << manifest;
  }
  EXPECT_FALSE(verify_shipped_package(dir / "zelq-tv.ipk", dir / "none.json").has_value());
  test::write_file(dir / "manifest.json", R"({"appId":"x","sha256":")" + digest + "\"}");
  EXPECT_FALSE(verify_shipped_package(dir / "none.ipk", dir / "manifest.json").has_value());
}

TEST(ShippedSamsungVersion, TrimmedTextOrIncluida) {
  struct Case {
    std::optional<std::string> file;
    std::string expected;
  };
  const Case cases[] = {
      {"2.1.0\n", "2.1.0"},  {" 2.1.0 \r\n", "2.1.0"},   {"", "incluida"},
      {" \n\t", "incluida"}, {std::nullopt, "incluida"}, {"\xFF", "incluida"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    if (c.file) test::write_file(dir / "version.txt", *c.file);
    EXPECT_EQ(shipped_samsung_version(dir.path()), c.expected);
  }
}

}  // namespace
}  // namespace zelq::release
