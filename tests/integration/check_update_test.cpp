// check_update through zelq-headless, against the build's own release host address.
#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

using json::Json;

class CheckUpdateTest : public ::testing::Test {
 protected:
  test::TempDir home;

  void save(std::string_view tv_json) {
    test::write_file(home / ".local/share/ZELQ TV INSTALL/tv.json", tv_json);
  }

  static void publish(const test::ReleaseHost& host, std::string_view platform,
                      std::string_view app, std::string_view version,
                      test::ReleaseHost::Key key = test::ReleaseHost::Key::Feed) {
    host.put_signed("/" + std::string(platform) + "/latest.json",
                    test::manifest_json(version, app, host.url("/p"), std::string(64, '0'),
                                        ", \"notes\": \"" + std::string(platform) + " notes\""),
                    key);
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
  publish(host, "webos", "com.zelq.iptvplayer", "2.0.0");
  publish(host, "samsung", "zelqIPTVpl.VADIZIVUZadado", "5.1");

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
  publish(host, "webos", "com.zelq.iptvplayer", "2.0.0", test::ReleaseHost::Key::Other);
  save(R"({"ip":"10.0.0.9","installed_version":"1.0","brand":"lg"})");
  EXPECT_EQ(
      check("{}").dump(),
      R"({"online":false,"latest":null,"installed":"1.0","update_available":false,"notes":""})");
}

TEST_F(CheckUpdateTest, HostDownReadsAsOffline) {
  save(R"({"ip":"10.0.0.9","installed_version":"1.0"})");
  EXPECT_EQ(
      check(R"({"brand":"lg"})").dump(),
      R"({"online":false,"latest":null,"installed":"1.0","update_available":false,"notes":""})");
}

}  // namespace
}  // namespace zelq
