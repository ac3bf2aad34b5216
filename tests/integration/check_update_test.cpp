// check_update through zelq-headless, against the build's own release host address.
#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

using json::Json;
namespace fs = std::filesystem;

class CheckUpdateTest : public ::testing::Test {
 protected:
  test::TempDir home;

  void save(std::string_view tv_json) {
    test::write_file(home / ".local/share/ZELQ TV INSTALL/tv.json", tv_json);
  }

  // A release of the feed `brand` made by the release kit.
  static void publish(const test::ReleaseHost& host, std::string_view brand,
                      std::string_view version,
                      test::ReleaseHost::Key key = test::ReleaseHost::Key::Feed) {
    host.publish_feed(brand, version, "package " + std::string(version), "/p",
                      {.notes = std::string(brand) + " notes", .key = key});
  }

  Json check(std::string_view args) {
    auto r = test::run_child(ZELQ_HEADLESS_EXE, {},
                             R"({"id":1,"cmd":"check_update","args":)" + std::string(args) + "}\n",
                             {{"HOME", home.path().string()}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Json reply = Json::parse(r.out);
    EXPECT_TRUE(reply.contains("ok")) << r.out;
    return reply["ok"];
  }
};

TEST_F(CheckUpdateTest, AnswersFromTheBrandsFeedAndTheSavedRecord) {
  test::ReleaseHost host(test::configured_release_port());
  publish(host, "webos", "2.0.0");
  publish(host, "samsung", "5.1");

  // No saved file.
  EXPECT_EQ(
      check(R"({"brand":"lg"})").dump(),
      R"({"online":true,"latest":"2.0.0","installed":null,"update_available":true,"notes":"webos notes"})");

  // A Samsung record, asked about LG: the webOS feed, nothing installed.
  save(R"({"ip":"10.0.0.9","installed_version":"5.1","brand":"samsung"})");
  EXPECT_EQ(
      check(R"({"brand":"lg"})").dump(),
      R"({"online":true,"latest":"2.0.0","installed":null,"update_available":true,"notes":"webos notes"})");
  EXPECT_EQ(
      check(R"({"brand":"samsung"})").dump(),
      R"({"online":true,"latest":"5.1","installed":"5.1","update_available":false,"notes":"samsung notes"})");
  // "Samsung" is not "samsung": the webOS feed, and the saved record does not match.
  EXPECT_EQ(
      check(R"({"brand":"Samsung"})").dump(),
      R"({"online":true,"latest":"2.0.0","installed":null,"update_available":true,"notes":"webos notes"})");

  // A record without a brand is LG; equal versions mean no update, for a missing or null brand.
  save(R"({"ip":"10.0.0.9","installed_version":"2.0.0"})");
  for (std::string_view args : {"{}", R"({"brand":null})"}) {
    EXPECT_EQ(
        check(args).dump(),
        R"({"online":true,"latest":"2.0.0","installed":"2.0.0","update_available":false,"notes":"webos notes"})");
  }
  // Versions are opaque: a different spelling is an update.
  save(R"({"ip":"10.0.0.9","installed_version":"2.0","brand":"lg"})");
  EXPECT_TRUE(check("{}")["update_available"].get<bool>());
}

TEST_F(CheckUpdateTest, AFeedSignedByAnotherKeyReadsAsOffline) {
  test::ReleaseHost host(test::configured_release_port());
  publish(host, "webos", "2.0.0", test::ReleaseHost::Key::Other);
  save(R"({"ip":"10.0.0.9","installed_version":"1.0","brand":"lg"})");
  EXPECT_EQ(
      check("{}").dump(),
      R"({"online":false,"latest":null,"installed":"1.0","update_available":false,"notes":""})");
}

// A host that serves an older manifest, however well signed, after a newer one was accepted is
// not believed: the update check reads it as offline. So is one without a publication time once
// the feed has given one. What was accepted is remembered in a file of its own, per feed.
TEST_F(CheckUpdateTest, AnOlderManifestAfterANewerOneReadsAsOffline) {
  test::ReleaseHost host(test::configured_release_port());
  const auto publish_at = [&](std::string_view version, std::string published) {
    host.publish_feed("webos", version, "package", "/p", {.published = std::move(published)});
  };
  const auto served = [&] {
    return std::pair{test::read_file(host.root() / "webos/latest.json"),
                     test::read_file(host.root() / "webos/latest.json.sig")};
  };
  publish_at("1.0", "2026-01-01T00:00:00Z");
  const auto old_release = served();
  EXPECT_EQ(check("{}")["latest"], "1.0");
  publish_at("2.0", "2026-02-01T00:00:00Z");
  EXPECT_EQ(check("{}")["latest"], "2.0");
  const fs::path remembered = home / ".local/share/ZELQ TV INSTALL/webos-feed.json";
  EXPECT_EQ(test::read_file(remembered), "{\n  \"published\": \"2026-02-01T00:00:00Z\"\n}");

  host.put("/webos/latest.json", old_release.first);  // the older release, served again
  host.put("/webos/latest.json.sig", old_release.second);
  EXPECT_EQ(
      check("{}").dump(),
      R"({"online":false,"latest":null,"installed":null,"update_available":false,"notes":""})");
  // Signed, but without the field.
  host.put_signed("/webos/latest.json", test::manifest_json("3.0", "com.zelq.iptvplayer",
                                                            host.url("/p"), std::string(64, '0')));
  EXPECT_FALSE(check("{}")["online"].get<bool>());
  // The same time again is no replay; the mark is per feed, so Samsung's first one is accepted.
  publish_at("2.0.1", "2026-02-01T00:00:00Z");
  EXPECT_EQ(check("{}")["latest"], "2.0.1");
  host.publish_feed("samsung", "5.0", "package", "/s", {.published = "2025-01-01T00:00:00Z"});
  EXPECT_EQ(check(R"({"brand":"samsung"})")["latest"], "5.0");
  EXPECT_EQ(test::read_file(remembered), "{\n  \"published\": \"2026-02-01T00:00:00Z\"\n}");
}

// A mark a killed run was replacing (its temporary file) is removed at the next start; the mark
// itself and anything not of that name stay.
TEST_F(CheckUpdateTest, AnUnfinishedMarkIsSweptAtTheNextStart) {
  const fs::path data = home / ".local/share/ZELQ TV INSTALL";
  const fs::path unfinished = data / ".webos-feed.json.0b0c3f0e-3f0a-4d6e-9c51-2a5b8e7f1d20.tmp";
  test::write_file(unfinished, "{\n  \"publ");
  test::write_file(data / "webos-feed.json", R"({"published":"2026-01-01T00:00:00Z"})");
  test::write_file(data / ".notes.tmp", "not ours");
  check("{}");
  EXPECT_FALSE(fs::exists(unfinished));
  EXPECT_TRUE(fs::exists(data / "webos-feed.json"));
  EXPECT_TRUE(fs::exists(data / ".notes.tmp"));
}

TEST_F(CheckUpdateTest, HostDownReadsAsOffline) {
  save(R"({"ip":"10.0.0.9","installed_version":"1.0"})");
  EXPECT_EQ(
      check(R"({"brand":"lg"})").dump(),
      R"({"online":false,"latest":null,"installed":"1.0","update_available":false,"notes":""})");
}

}  // namespace
}  // namespace zelq
