// HTTPS, signed feeds and the installer's own update on Windows, against the release host the
// ctest fixture runs beside Wine (release_host.sh).
#include <regex>
#include <sstream>
#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "app/updater/self_updater.hpp"
#include "app/updater/setup_program_windows.hpp"
#include "config/build_settings.hpp"
#include "infra/json.hpp"
#include "infra/os/paths.hpp"
#include "processes.hpp"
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

fs::path local_app_data() {
  PWSTR raw = nullptr;
  ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw);
  fs::path folder = raw ? fs::path(raw) : fs::path();
  ::CoTaskMemFree(raw);
  return folder;
}

std::string release_url(int port_offset, std::string_view path) {
  const std::string_view host = config::release_host;
  const int port = std::stoi(std::string(host.substr(host.rfind(':') + 1)));
  return "https://127.0.0.1:" + std::to_string(port + port_offset) + std::string(path);
}

// What a test installs with the real setup program in this user's profile; gone with the object
// however the test ends, so that the next run starts from nothing.
struct Installation {
  fs::path folder;

  // Silently, started as the Settings app would: the uninstaller runs on from a copy of itself.
  int uninstall() const {
    return test::run_unconfined(L"\"" + (folder / "uninstall.exe").wstring() + L"\" /S", 60s);
  }
  ~Installation() {
    if (fs::exists(folder / "uninstall.exe")) uninstall();
    test::eventually([&] { return !fs::exists(folder / "uninstall.exe"); }, 60s);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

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

// The verified package is the setup program; it runs in its passive mode, from a folder of its
// own in the temporary folder (where nothing can have been planted beside it).
TEST_F(WindowsRelease, AVerifiedUpdateRunsTheInstallerPassively) {
  const fs::path mark = home / "installer-ran";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  fs::create_directories(home / "tmp");
  test::EnvGuard tmp("TMP", (home / "tmp").string());
  auto u = updater("latest.json");
  const auto offer = test::run_to_end(u.check());
  ASSERT_TRUE(offer) << offer.error().message();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version_text, "0.3.1");

  std::vector<std::string> events;
  const auto installed = test::run_to_end(
      u.download_and_install([&](const Json& e) { events.push_back(e["event"]); }));
  ASSERT_TRUE(installed) << installed.error().message();
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  ASSERT_TRUE(test::eventually(
      [&] { return fs::exists(mark) && test::read_file(mark).ends_with(".exe\n"); }, 20s));
  std::istringstream lines(test::read_file(mark));
  std::string command_line, program;
  std::getline(lines, command_line);
  std::getline(lines, program);
  EXPECT_TRUE(command_line.ends_with(" /PASSIVE")) << command_line;
  const fs::path folder = fs::path(program).parent_path();
  EXPECT_EQ(fs::canonical(folder.parent_path()), fs::canonical(home / "tmp")) << program;
  EXPECT_TRUE(std::regex_match(folder.filename().string(),
                               std::regex("zelq-update-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}")))
      << program;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "the setup program alone";
}

// The real setup program, downloaded and verified, installs the update passively for this user
// and starts the new version, which (Wine having no WebView2 runtime) says so in its message box.
TEST_F(WindowsRelease, TheRealSetupProgramInstallsTheUpdateAndStartsIt) {
#ifndef ZELQ_SETUP_EXE
  GTEST_SKIP() << "the setup program is not built here (no .NET to restore the WebView2 SDK)";
#else
  // Wine passes the X display on; without one no window can open.
  if (std::getenv("DISPLAY") == nullptr)
    GTEST_SKIP() << "no X display: scripts/windows/test.sh runs this under Xvfb";
  const fs::path folder = local_app_data() / "Programs" / "ZELQ TV INSTALL";
  ASSERT_FALSE(fs::exists(folder)) << "a setup test left an installation behind";
  const Installation installation{folder};
  auto u = updater("setup.json");
  const auto installed = test::run_to_end(u.download_and_install([](const Json&) {}));
  ASSERT_TRUE(installed) << installed.error().message();

  HWND window = nullptr;
  EXPECT_TRUE(test::eventually(
      [&] { return (window = ::FindWindowW(nullptr, L"ZELQ TV INSTALL")) != nullptr; }, 240s))
      << "the new version did not start";
  EXPECT_TRUE(fs::exists(folder / "zelq-tv-install.exe"));
  EXPECT_TRUE(fs::exists(folder / "resources" / "runtime" / "node"));
  if (window) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(test::ends_within(pid, 20s));
  }
  // Uninstalled again, and completely.
  EXPECT_EQ(installation.uninstall(), 0);
  EXPECT_TRUE(test::eventually([&] { return !fs::exists(folder); }, 60s)) << "not uninstalled";
#endif
}

// A verified package that is no program cannot start; its folder goes with the failure.
TEST_F(WindowsRelease, AnInstallerThatCannotStartLeavesNothing) {
  fs::create_directories(home / "tmp");
  test::EnvGuard tmp("TMP", (home / "tmp").string());
  auto u = updater("not-a-program.json");
  const auto installed = test::run_to_end(u.download_and_install([](const Json&) {}));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().kind, app::updater::UpdateFault::System)
      << installed.error().message();
  // This user's own folder of the temporary folder, where the download waited, may stay: empty.
  const fs::path own = home / "tmp" / paths::private_temp_name();
  for (const auto& entry : fs::directory_iterator(home / "tmp"))
    EXPECT_EQ(entry.path(), own) << "left in the temporary folder";
  EXPECT_TRUE(!fs::exists(own) || fs::is_empty(own));
}

// The setup program starts the new version; the old program only ends.
TEST_F(WindowsRelease, RelaunchLeavesTheStartToTheSetupProgram) {
  const fs::path mark = home / "started";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  auto settings = app::updater::default_settings();
  settings.app_dir = fs::path(ZELQ_FAKE_INSTALLER_EXE).parent_path();
  settings.executable = fs::path(ZELQ_FAKE_INSTALLER_EXE).filename().string();
  ASSERT_TRUE(app::updater::relaunch(settings));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(fs::exists(mark)) << "nothing was started";
}

// The setup program is written into its folder, then held open without write or delete sharing
// until it has started, and read back through that hold: one that is not the verified bytes by
// then (changed on disk in that moment) never starts. Here the verified bytes are another build,
// one byte apart, and the file holds a program that would run.
TEST_F(WindowsRelease, ASetupProgramChangedBeforeItIsHeldNeverStarts) {
  const fs::path mark = home / "installer-ran";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  const std::string program = test::read_file(ZELQ_FAKE_INSTALLER_EXE);
  std::string verified = program;
  verified[verified.size() / 2] ^= 1;
  const fs::path installer = home / "setup" / "zelq-tv-install-setup.exe";
  test::write_file(installer, program);

  const auto changed = app::updater::start_held_setup_program(installer, verified);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(),
            app::updater::update_failure(app::updater::UpdateFault::Changed,
                                         "the installer was changed before it could start"));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(fs::exists(mark)) << "it ran";

  // The same file, when it is what was verified, starts: the comparison alone stopped it.
  const auto same = app::updater::start_held_setup_program(installer, program);
  ASSERT_TRUE(same) << same.error().message();
  EXPECT_TRUE(test::eventually(
      [&] { return fs::exists(mark) && test::read_file(mark).ends_with(".exe\n"); }, 20s));
}

TEST_F(WindowsRelease, AnAlteredPackageIsNeverRun) {
  const fs::path mark = home / "installer-ran";
  test::EnvGuard marker("ZELQ_FAKE_INSTALLER_MARK", mark.string());
  auto u = updater("tampered.json");
  const auto installed = test::run_to_end(u.download_and_install([](const Json&) {}));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), app::updater::update_failure(app::updater::UpdateFault::BadSignature,
                                                            "signature verification failed"));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(fs::exists(mark));
}

}  // namespace
}  // namespace zelq
