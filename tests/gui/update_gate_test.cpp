// The page's start-up gate against the real self-updater in the real window under Xvfb.
#include <gtest/gtest.h>

#include "config/identity.hpp"
#include "config/version.hpp"
#include "infra/release/semver.hpp"
#include "infra/release/update_document.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/minisign_key.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The window runs as this build's version: offering it is no update, the next patch one is.
std::string next_patch_version() {
  // Throws rather than failing an assertion, because it is used to build an offer.
  const auto running = release::parse_semver(config::app_version);
  if (!running) throw std::runtime_error("not a version: " + std::string(config::app_version));
  // Only the patch number is raised: running 1.4.2 gives "1.4.3".
  return std::to_string(running->major) + "." + std::to_string(running->minor) + "."
         + std::to_string(running->patch + 1);
}

// A temporary folder with a minisign key inside it, a release host, and an installed folder
// holding the old test build and the mark file.
class UpdateGateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::MinisignKey key{dir.path(), "k"};
  test::ReleaseHost host;
  // The folder is named after the program, and the program sits inside it as app/zelq-tv-install.
  fs::path app = dir / "install" / "zelq-tv-install";

  // The program and its mark, which makes a folder the program's own.
  const std::string mark_name{config::app_folder_mark};
  // The program's name, then the mark's name, each on its own line. The same text goes into the
  // installed folder and into the offered archive.
  const std::string mark = "zelq-tv-install\n" + mark_name + "\n";

  void SetUp() override {
    fs::create_directories(app);
    fs::copy_file(ZELQ_TEST_APP_OLD, app / "zelq-tv-install");
    test::write_file(app / mark_name, mark);
  }

  // Serves a tar.gz of the new build and the mark. Next to it goes a document naming its URL and
  // version, plus a base64 signature over the archive bytes made under package_file_name(version).
  void offer(const std::string& version) const {
    const std::string bytes = test::tar_gz(
        {{"zelq-tv-install", test::read_file(ZELQ_TEST_APP_NEW), ""}, {mark_name, mark, ""}});
    host.put("/p.tar.gz", bytes);
    const std::string name = release::package_file_name(version);
    host.put("/webos/installer/latest.json", R"({"version":")" + version + R"(","url":")"
                                                 + host.url("/p.tar.gz") + R"(","signature":")"
                                                 + test::base64(key.sign_as(bytes, name)) + "\"}");
  }

  // Runs the GUI host under xvfb-run, where -a picks a free display and -s sets a 1280x800 screen.
  // The updater is pointed at the host's document, the key's public file and the installed folder.
  test::ChildResult window(bool allow_close) const {
    std::vector<std::string> args = {"-a",
                                     "-s",
                                     "-screen 0 1280x800x24",
                                     ZELQ_GUI_HOST,
                                     "--harness",
                                     ZELQ_GUI_DIR "/harness.js",
                                     "--scenario",
                                     ZELQ_GUI_DIR "/scenarios/update_gate.js",
                                     "--updater-document",
                                     host.url("/webos/installer/latest.json"),
                                     "--updater-key",
                                     key.pub_file().string(),
                                     "--app-dir",
                                     app.string()};
    if (allow_close) args.push_back("--allow-close");
    // ZELQ_TEST_APP_REPORT names the file the relaunched program writes its version to. The whole
    // run is allowed 120 seconds.
    return test::run_child("/usr/bin/xvfb-run", args, "",
                           {{"HOME", dir.path().string()},
                            {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                            {"ZELQ_TEST_APP_REPORT", (dir / "relaunched").string()}},
                           120s);
  }
};

TEST_F(UpdateGateTest, NoUpdateGoesToTheWizard) {
  // Offering the running version is no update, so the installed program must stay byte for byte
  // the old build.
  offer(std::string(config::app_version));
  const auto r = window(false);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("PASS no update goes to the wizard"), std::string::npos) << r.out;
  EXPECT_EQ(test::read_file(app / "zelq-tv-install"), test::read_file(ZELQ_TEST_APP_OLD))
      << "the installed program is untouched";
}

TEST_F(UpdateGateTest, AnUpdateShowsTheBarInstallsAndRelaunches) {
  offer(next_patch_version());
  // Relaunching closes the window from the page, so --allow-close is needed.
  const auto r = window(true);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("PASS an update shows the bar"), std::string::npos) << r.out;
  // The package holds the new build of the test program, which reports its own version.
  const std::string new_version = test::run_child(ZELQ_TEST_APP_NEW, {}, "").out;
  // If the two builds reported the same version, the relaunch check below could not tell them
  // apart.
  ASSERT_NE(new_version, test::run_child(ZELQ_TEST_APP_OLD, {}, "").out);
  // Waits up to 30 seconds for the relaunched program's line.
  EXPECT_EQ(test::wait_for_line(dir / "relaunched", 30s), new_version)
      << "the relaunched program is the new version";
}

}  // namespace
}  // namespace zelq
