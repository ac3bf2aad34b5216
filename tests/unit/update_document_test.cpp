// The self-updater's rules that need nothing around them: versions and the update document.
#include "infra/release/update_document.hpp"

#include <gtest/gtest.h>

#include "infra/release/semver.hpp"

namespace zelq::release {
namespace {

namespace fs = std::filesystem;

TEST(UpdateSemVer, ParsesAndOrders) {
  // Dereferences without a check, so it is used only on versions the test expects to parse.
  auto v = [](std::string_view s) { return *parse_semver(s); };
  // Any number of leading 'v's is dropped, and build metadata after '+' does not take part in
  // equality.
  EXPECT_EQ(v("v1.2.3"), v("1.2.3"));
  EXPECT_EQ(v("vv1.2.3"), v("1.2.3"));
  EXPECT_EQ(v("1.2.3+build.7"), v("1.2.3"));
  EXPECT_GT(v("0.3.1-beta"), v("0.3.0"));
  // A pre-release ranks below its release. Numeric identifiers compare as numbers (2 < 11) and
  // rank below alphanumeric ones, and a longer identifier list ranks above its own prefix.
  EXPECT_LT(v("0.3.0-rc.1"), v("0.3.0"));
  EXPECT_LT(v("1.0.0-alpha"), v("1.0.0-alpha.1"));
  EXPECT_LT(v("1.0.0-alpha.1"), v("1.0.0-alpha.beta"));
  EXPECT_LT(v("1.0.0-beta.2"), v("1.0.0-beta.11"));
  EXPECT_LT(v("1.0.0-rc.1"), v("1.0.0"));
  // Core numbers compare numerically: 10 > 9, even though "10" < "9" as strings.
  EXPECT_GT(v("0.10.0"), v("0.9.9"));
  // Rejected: the wrong number of core parts, leading zeros, an empty pre-release or build part,
  // letters in the core, invalid characters, whitespace and a sign.
  for (std::string_view bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "a.b.c",
                               "1.2.3-beta!", "1.2.3+", "1..3", " 1.2.3", "-1.2.3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(UpdateDocument, ReadsTheFieldsAndThePlatform) {
  const std::string platforms =
      R"({"version":"v0.3.1","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{
          "linux-x86_64":{"url":"https://h/l.tar.gz","signature":"c2ln"},
          "windows-x86_64":{"url":"https://h/w.exe","signature":"d2lu"}}})";
  // The platform key picks the entry inside "platforms" for url and signature. The top-level
  // fields are read alongside.
  auto offer = parse_update_document(platforms, "linux-x86_64");
  ASSERT_TRUE(offer) << offer.error();
  // version_text is normalised, without the leading "v" of "v0.3.1".
  EXPECT_EQ(offer->version_text, "0.3.1");
  EXPECT_EQ(offer->url, "https://h/l.tar.gz");
  EXPECT_EQ(offer->signature, "c2ln");
  EXPECT_EQ(offer->notes, "n");
  EXPECT_FALSE(parse_update_document(platforms, "darwin-aarch64")) << "no entry for the platform";

  // The flat form has no platforms map: the version comes from "name", and url and signature are
  // top-level fields.
  auto flat = parse_update_document(R"({"name":"0.4.0","url":"https://h/p","signature":"eA=="})",
                                    "linux-x86_64");
  ASSERT_TRUE(flat) << flat.error();
  EXPECT_EQ(flat->version_text, "0.4.0");

  // Refused: no version, a version that is not semver, a non-https url, no url, a malformed
  // pub_date, "platforms" as an array, a duplicated key, and text that is not JSON.
  for (std::string_view bad :
       {R"({"url":"https://h/p","signature":"x"})",
        R"({"version":"latest","url":"https://h/p","signature":"x"})",
        R"({"version":"1.0.0","url":"http://h/p","signature":"x"})",
        R"({"version":"1.0.0","signature":"x"})",
        R"({"version":"1.0.0","url":"https://h/p","signature":"x","pub_date":"yesterday"})",
        R"({"version":"1.0.0","platforms":[]})",
        R"({"version":"1.0.0","version":"2.0.0","url":"https://h/p","signature":"x"})",
        "not json"}) {
    EXPECT_FALSE(parse_update_document(bad, "linux-x86_64")) << bad;
  }
}

// The date is checked in one pass: a pattern matcher that recursed per character overflowed the
// stack on a long fraction, on every start.
TEST(UpdateDocument, ChecksThePublicationDateInLinearTime) {
  // 40,000 fraction digits, long enough that a recursive check would exhaust the stack.
  const std::string long_fraction = "2026-12-01T10:00:00." + std::string(40'000, '1');
  struct Case {
    std::string date;
    bool accepted;
  };
  // Accepted: lowercase "t" and "z", a space as the separator, and ±hh:mm offsets. Rejected: an
  // empty fraction, missing seconds, trailing text, a short year, an offset without a colon, an
  // empty date, and impossible calendar dates such as month 13 or February 30.
  const std::vector<Case> cases = {
      {"2026-12-01T10:00:00Z", true},        {"2026-12-01t10:00:00z", true},
      {"2026-12-01 10:00:00.5+01:00", true}, {"2026-12-01T10:00:00-23:59", true},
      {long_fraction + "Z", true},           {long_fraction, false},
      {long_fraction + "+01", false},        {"2026-12-01T10:00:00.Z", false},
      {"2026-12-01T10:00Z", false},          {"2026-12-01T10:00:00Z ", false},
      {"26-12-01T10:00:00Z", false},         {"2026/12/01T10:00:00Z", false},
      {"2026-12-01T10:00:00+0100", false},   {"", false},
      {"2026-13-01T10:00:00Z", false},       {"2026-02-30T10:00:00Z", false},
  };
  for (const Case& c : cases) {
    // Every other field is valid, so the result depends on the date alone.
    const std::string document =
        R"({"version":"1.0.0","url":"https://h/p","signature":"x","pub_date":")" + c.date + R"("})";
    EXPECT_EQ(parse_update_document(document, "linux-x86_64").has_value(), c.accepted)
        << c.date.substr(0, 40);
  }
}

TEST(UpdatePackageName, EachPlatformHasItsOwnNameAndANameGivesItsPlatform) {
  EXPECT_EQ(package_file_name("0.3.1", "linux-x86_64"),
            "zelq-tv-install-0.3.1-linux-x86_64.tar.gz");
  EXPECT_EQ(package_file_name("0.3.1", "darwin-aarch64"),
            "zelq-tv-install-0.3.1-darwin-aarch64.app.tar.gz");
  EXPECT_EQ(package_file_name("0.3.1", "windows-x86_64"),
            "zelq-tv-install-0.3.1-windows-x86_64-setup.exe");
  // An unknown platform key yields an empty name.
  EXPECT_EQ(package_file_name("0.3.1", "beos-m68k"), "");
  // Without a platform, the name is that of the running build's platform_key().
  EXPECT_EQ(package_file_name("0.3.1"), package_file_name("0.3.1", platform_key()));

  for (const UpdatePlatform& p : update_platforms)
    EXPECT_EQ(platform_of_package(package_file_name("1.2.3-rc.1", p.key), "1.2.3-rc.1"), p.key);
  for (std::string_view name :
       {"zelq-tv-install-0.3.2-linux-x86_64.tar.gz", "zelq-tv-install-0.3.1-darwin-x86_64.tar.gz",
        "zelq-tv-install-0.3.10-linux-x86_64.tar.gz", "zelq-tv-install-0.3.1-linux-x86_64.tgz",
        "zelq-tv-install-0.3.1-windows-x86_64.exe", "zelq-tv-install-v0.3.1-linux-x86_64.tar.gz",
        "zelq-tv-install-0.3.1-linux-x86_64.tar.gz.minisig", "zelq-tv-install-0.3.1-linux.tar.gz",
        ""}) {
    // Each is refused for the version 0.3.1: another version (0.3.10 is not taken as 0.3.1), a
    // leading "v", another suffix or extension, a signature file, a partial platform, or an empty
    // name.
    EXPECT_FALSE(platform_of_package(name, "0.3.1")) << name;
  }
}

}  // namespace
}  // namespace zelq::release
