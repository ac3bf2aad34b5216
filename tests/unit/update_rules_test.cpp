// The self-updater's pure rules: versions, the update document, minisign signatures made by the
// real minisign CLI, and unpacking archives safely.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/updater/archive_install.hpp"
#include "app/updater/minisign.hpp"
#include "app/updater/semver.hpp"
#include "app/updater/update_document.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/minisign_key.hpp"
#include "support/temp_dir.hpp"

namespace zelq::app::updater {
namespace {

namespace fs = std::filesystem;

// Each pair pins one ordering rule of parse_semver. Leading "v"s are dropped, even two of them.
// Build metadata after "+" is ignored. A prerelease sorts below its release. Numeric prerelease
// fields compare as numbers (2 < 11) and below alphanumeric ones (1 < beta). A prerelease sorts
// below a longer one that starts the same way.
TEST(UpdateSemVer, ParsesAndOrders) {
  auto v = [](std::string_view s) { return *parse_semver(s); };
  EXPECT_EQ(v("v1.2.3"), v("1.2.3"));
  EXPECT_EQ(v("vv1.2.3"), v("1.2.3"));
  EXPECT_EQ(v("1.2.3+build.7"), v("1.2.3"));
  EXPECT_GT(v("0.3.1-beta"), v("0.3.0"));
  EXPECT_LT(v("0.3.0-rc.1"), v("0.3.0"));
  EXPECT_LT(v("1.0.0-alpha"), v("1.0.0-alpha.1"));
  EXPECT_LT(v("1.0.0-alpha.1"), v("1.0.0-alpha.beta"));
  EXPECT_LT(v("1.0.0-beta.2"), v("1.0.0-beta.11"));
  EXPECT_LT(v("1.0.0-rc.1"), v("1.0.0"));
  EXPECT_GT(v("0.10.0"), v("0.9.9"));
  // Each input breaks one rule: fewer or more than three numeric parts, leading zeros in a number
  // or numeric prerelease field, an empty prerelease or build after its separator, a character
  // outside the allowed set, an empty part, or a leading space or sign.
  for (std::string_view bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "a.b.c",
                               "1.2.3-beta!", "1.2.3+", "1..3", " 1.2.3", "-1.2.3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

// Two document shapes are accepted. One has a "platforms" map whose entry for the asked platform
// supplies url and signature; the other is flat, with url and signature at the top level.
TEST(UpdateDocument, ReadsTheFieldsAndThePlatform) {
  const std::string platforms =
      R"({"version":"v0.3.1","notes":"n","pub_date":"2026-12-01T10:00:00Z","platforms":{
          "linux-x86_64":{"url":"https://h/l.tar.gz","signature":"c2ln"},
          "windows-x86_64":{"url":"https://h/w.exe","signature":"d2lu"}}})";
  auto offer = parse_update_document(platforms, "linux-x86_64");
  ASSERT_TRUE(offer) << offer.error();
  // The leading "v" of "v0.3.1" is stripped from version_text.
  EXPECT_EQ(offer->version_text, "0.3.1");
  EXPECT_EQ(offer->url, "https://h/l.tar.gz");
  EXPECT_EQ(offer->signature, "c2ln");
  EXPECT_EQ(offer->notes, "n");
  // A platforms map with no entry for the asked platform fails instead of falling back to
  // anything.
  EXPECT_FALSE(parse_update_document(platforms, "darwin-aarch64")) << "no entry for the platform";

  // In the flat shape, "name" supplies the version when "version" is absent, so "0.4.0" comes back
  // as version_text.
  auto flat = parse_update_document(R"({"name":"0.4.0","url":"https://h/p","signature":"eA=="})",
                                    "linux-x86_64");
  ASSERT_TRUE(flat) << flat.error();
  EXPECT_EQ(flat->version_text, "0.4.0");

  // Each document breaks one requirement: no version, a version that is not semver, a plain-http
  // url, no url, a pub_date that is no timestamp, platforms as an array, a duplicated key, or text
  // that is not JSON.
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
  // Forty thousand fraction digits. The cases built on it show that the whole fraction is walked
  // and that what follows it (a bare end, "+01", "Z") still decides the verdict.
  const std::string long_fraction = "2026-12-01T10:00:00." + std::string(40'000, '1');
  struct Case {
    std::string date;
    bool accepted;
  };
  // Accepted are lowercase t and z, a space in place of T, a fraction, and an offset up to -23:59.
  // Rejected are a fraction with no digits, missing seconds, a trailing space, a two-digit year,
  // slashes, an offset with no colon, and an empty date.
  const std::vector<Case> cases = {
      {"2026-12-01T10:00:00Z", true},       {"2026-12-01t10:00:00z", true},
      {"2026-12-01 10:00:00.5+01:00", true}, {"2026-12-01T10:00:00-23:59", true},
      {long_fraction + "Z", true},           {long_fraction, false},
      {long_fraction + "+01", false},        {"2026-12-01T10:00:00.Z", false},
      {"2026-12-01T10:00Z", false},          {"2026-12-01T10:00:00Z ", false},
      {"26-12-01T10:00:00Z", false},         {"2026/12/01T10:00:00Z", false},
      {"2026-12-01T10:00:00+0100", false},   {"", false},
  };
  for (const Case& c : cases) {
    const std::string document =
        R"({"version":"1.0.0","url":"https://h/p","signature":"x","pub_date":")" + c.date + R"("})";
    // The trace keeps only 40 characters, so a failure does not print the whole long fraction.
    EXPECT_EQ(parse_update_document(document, "linux-x86_64").has_value(), c.accepted)
        << c.date.substr(0, 40);
  }
}

// Keys and signatures made by Debian's minisign CLI, at test time.
class UpdateSignature : public ::testing::Test {
 protected:
  test::TempDir dir;
  // One payload for every key, so only the key or the signature can change a verdict.
  std::string data = std::string(10'000, 'u') + " update package";

  // Two key pairs in one temporary folder; "other" gives a valid signature made with the wrong
  // key.
  test::MinisignKey k{dir.path(), "k"}, other{dir.path(), "other"};

  // Every signature carries the trusted comment "zelq 0.3.1", which EveryAlterationFails edits in
  // place; legacy picks the legacy form, and false picks the prehashed form the test names pair it
  // with.
  std::string sign(const test::MinisignKey& key, bool legacy) const {
    return key.sign(data, "zelq 0.3.1", legacy);
  }
};

TEST_F(UpdateSignature, PrehashedAndLegacySignaturesVerify) {
  EXPECT_TRUE(minisign_verify(data, sign(k, false), k.pub()));
  EXPECT_TRUE(minisign_verify(data, sign(k, true), k.pub()));
}

TEST_F(UpdateSignature, EveryAlterationFails) {
  const std::string signature = sign(k, false);
  std::string flipped = data;
  // Flips the lowest bit of a single payload byte.
  flipped[5] ^= 1;
  EXPECT_EQ(minisign_verify(flipped, signature, k.pub()).error(), "signature verification failed");

  std::string comment = signature;
  // Replaces the ten-character trusted comment with another of the same length, so only the
  // comment's own signature can catch the change.
  comment.replace(comment.find("zelq 0.3.1"), 10, "zelq 9.9.9");
  EXPECT_EQ(minisign_verify(data, comment, k.pub()).error(), "trusted comment verification failed");

  EXPECT_EQ(minisign_verify(data, sign(other, false), k.pub()).error(),
            "the signature was made with another key");
  // Half a signature is refused; the message is not checked.
  EXPECT_FALSE(minisign_verify(data, signature.substr(0, signature.size() / 2), k.pub()));

  // The other key's id on our signature: the ids differ even though the bytes are ours.
  const auto lines = test::lines_of(signature);
  const auto other_lines = test::lines_of(sign(other, false));
  // Keeps our first two characters, takes the other signature's next twelve, then our remainder,
  // and rejoins the four lines.
  std::string swapped = lines[0] + "\n" + lines[1].substr(0, 2) + other_lines[1].substr(2, 12)
                        + lines[1].substr(14) + "\n" + lines[2] + "\n" + lines[3] + "\n";
  EXPECT_FALSE(minisign_verify(data, swapped, k.pub()));
}

class UpdateInstall : public ::testing::Test {
 protected:
  test::TempDir dir;
  // app sits directly in the temporary folder, so parent_entries sees anything install_archive
  // leaves beside it.
  fs::path app = dir / "app";
  void SetUp() override {
    // An old program and an old resource, so each test can tell a replaced tree from one left
    // whole.
    test::write_file(app / "zelq-tv-install", "old program");
    test::write_file(app / "resources/old.txt", "old");
  }
  std::vector<std::string> parent_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(UpdateInstall, SwapsTheNewFolderInAndLeavesNothingBehind) {
  // Runs once with entries at the archive root and once under a single top folder. The program's
  // text differs per run, so the second run proves it replaced the first install.
  for (const std::string prefix : {"", "zelq-tv-install-0.3.1/"}) {
    // The third field is a link target, as resources/link reading back "new" shows.
    const auto archive = test::tar_gz({{prefix + "zelq-tv-install", "new program " + prefix, ""},
                                       {prefix + "resources/", "", ""},
                                       {prefix + "resources/new.txt", "new", ""},
                                       {prefix + "resources/link", "", "new.txt"}});
    auto installed = install_archive(archive, app, "zelq-tv-install");
    ASSERT_TRUE(installed) << prefix << installed.error();
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "new program " + prefix);
    // old.txt is gone, so the folder is swapped whole, not merged.
    EXPECT_FALSE(fs::exists(app / "resources/old.txt"));
    EXPECT_EQ(test::read_file(app / "resources/link"), "new");
    struct stat st {};
    ::stat(app.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"})
        << "no staging or old folder is left";
  }
}

TEST_F(UpdateInstall, InstallsNoSetIdStickyOrWritableByOthersBits) {
  // Modes 06755, 0777 and 01755 all come out as 0755: set-id, sticky, and group or other write
  // bits are cleared.
  const auto archive = test::tar_gz({{"zelq-tv-install", "new", "", 06755},
                                     {"resources/open.txt", "x", "", 0777},
                                     {"resources/sticky", "x", "", 01755}});
  ASSERT_TRUE(install_archive(archive, app, "zelq-tv-install"));
  for (const char* name : {"zelq-tv-install", "resources/open.txt", "resources/sticky"}) {
    struct stat st {};
    ASSERT_EQ(::stat((app / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0755u) << name;
  }
}

TEST_F(UpdateInstall, RefusesEntriesThatLeaveTheFolderAndChangesNothing) {
  // Each archive must be refused with the old program intact and nothing left beside app.
  const std::vector<std::vector<test::ArchiveEntry>> bad = {
      {{"zelq-tv-install", "x", ""}, {"../escaped.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"resources/../../escaped.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"/tmp/zelq-absolute-escape.txt", "x", ""}},
      {{"zelq-tv-install", "x", ""}, {"resources/out", "", "../../outside"}},
      {{"zelq-tv-install", "x", ""}, {"resources/abs", "", "/etc/passwd"}},
      {{"resources/only.txt", "no program", ""}},
      // Each link stays inside on its own; followed through the other, "e" leads out.
      {{"zelq-tv-install", "x", ""}, {"d/", "", ""}, {"d/up", "", ".."}, {"e", "", "d/up/.."}},
      // Inside the unpacked folder, but the installed folder is TOP, one level deeper.
      {{"TOP/zelq-tv-install", "x", ""}, {"TOP/resources/up", "", "../.."}},
      {{"zelq-tv-install", "x", ""}, {"a", "", "b"}, {"b", "", "a"}},
      // A program that cannot start must not replace one that can.
      {{"zelq-tv-install", "x", "", 0644}},
      {{"zelq-tv-install", "", "resources/real"}, {"resources/real", "x", ""}},
  };
  for (const auto& entries : bad) {
    EXPECT_FALSE(install_archive(test::tar_gz(entries), app, "zelq-tv-install"))
        << entries.back().name;
    EXPECT_EQ(test::read_file(app / "zelq-tv-install"), "old program");
    EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
  }
  // The absolute entry wrote nothing at its absolute path either.
  EXPECT_FALSE(fs::exists("/tmp/zelq-absolute-escape.txt"));
  // Bytes that are no archive are refused and leave no staging folder.
  EXPECT_FALSE(install_archive("not an archive", app, "zelq-tv-install"));
  EXPECT_EQ(parent_entries(), std::vector<std::string>{"app"});
}

}  // namespace
}  // namespace zelq::app::updater
