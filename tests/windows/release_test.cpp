// HTTPS, signed feeds and the installer's own update on Windows, against the release host the
// ctest fixture runs beside Wine (release_host.sh).
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "app/updater/self_updater.hpp"
#include "config/build_settings.hpp"
#include "infra/json.hpp"
#include "support/child.hpp"
#include "support/data_home.hpp"
#include "support/env_guard.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using json::Json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string release_url(int port_offset, std::string_view path) {
  const std::string_view host = config::release_host;
  const int port = std::stoi(std::string(host.substr(host.rfind(':') + 1)));
  return "https://127.0.0.1:" + std::to_string(port + port_offset) + std::string(path);
}

class WindowsRelease : public ::testing::Test {
 protected:
  test::TempDir home;
  boost::asio::thread_pool pool{2};
  http::Client client{pool.get_executor()};

  Json check(std::string_view args) {
    const auto r =
        test::run_child(ZELQ_HEADLESS_EXE, {},
                        R"({"id":1,"cmd":"check_update","args":)" + std::string(args) + "}\n",
                        test::data_home_env(home.path()));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const Json reply = Json::parse(r.out);
    EXPECT_TRUE(reply.contains("ok")) << r.out;
    return reply["ok"];
  }

  app::updater::SelfUpdater updater(std::string_view document) const {
    auto settings = app::updater::default_settings();
    settings.document_url = release_url(0, "/webos/installer/" + std::string(document));
    settings.current_version = "0.3.0";
    return app::updater::SelfUpdater(settings, client);
  }
};

TEST_F(WindowsRelease, CheckUpdateReadsTheSignedFeedsOverHttps) {
  EXPECT_EQ(
      check(R"({"brand":"lg"})").dump(),
      R"({"online":true,"latest":"2.0.0","installed":null,"update_available":true,"notes":"webos notes"})");
  test::write_file(test::data_folder(home.path()) / "tv.json",
                   R"({"ip":"10.0.0.9","installed_version":"5.1","brand":"samsung"})");
  EXPECT_EQ(
      check(R"({"brand":"samsung"})").dump(),
      R"({"online":true,"latest":"5.1","installed":"5.1","update_available":false,"notes":"samsung notes"})");
}

TEST_F(WindowsRelease, OnlyTheTestAuthoritysCertificateForThisHostIsTrusted) {
  const auto good = test::run_to_end(client.get(release_url(0, "/webos/latest.json"), 1 << 20));
  ASSERT_TRUE(good) << good.error();
  for (int offset : {1, 2}) {  // a certificate no trusted CA signed; one for another name
    const auto refused =
        test::run_to_end(client.get(release_url(offset, "/webos/latest.json"), 1 << 20));
    ASSERT_FALSE(refused) << offset;
    EXPECT_NE(refused.error().find("certificate"), std::string::npos) << refused.error();
  }
}

// The verified package is the installer; it runs in its passive mode.
TEST_F(WindowsRelease, AVerifiedUpdateRunsTheInstallerPassively) {
  const fs::path mark = home / "installer-ran";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  auto u = updater("latest.json");
  const auto offer = test::run_to_end(u.check());
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version_text, "0.3.1");

  std::vector<std::string> events;
  const auto installed = test::run_to_end(
      u.download_and_install([&](const Json& e) { events.push_back(e["event"]); }));
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  ASSERT_TRUE(test::eventually([&] { return fs::exists(mark) && fs::file_size(mark) > 0; }, 20s));
  EXPECT_TRUE(test::read_file(mark).ends_with(" /PASSIVE")) << test::read_file(mark);
}

TEST_F(WindowsRelease, AnAlteredPackageIsNeverRun) {
  const fs::path mark = home / "installer-ran";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  auto u = updater("tampered.json");
  const auto installed = test::run_to_end(u.download_and_install([](const Json&) {}));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "signature verification failed");
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(fs::exists(mark));
}

}  // namespace
}  // namespace zelq
