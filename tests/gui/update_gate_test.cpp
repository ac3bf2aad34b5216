// The page's start-up gate against the real self-updater in the real window under Xvfb.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class UpdateGateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::ReleaseHost host;
  fs::path app = dir / "install" / "zelq-tv-install";

  void SetUp() override {
    fs::create_directories(app);
    fs::copy_file(ZELQ_TEST_APP_OLD, app / "zelq-tv-install");
    auto r = test::run_child(
        "/usr/bin/minisign",
        {"-G", "-W", "-p", (dir / "k.pub").string(), "-s", (dir / "k.key").string()}, "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  void offer(const std::string& version) const {
    const std::string bytes =
        test::tar_gz({{"zelq-tv-install", test::read_file(ZELQ_TEST_APP_NEW), ""}});
    host.put("/p.tar.gz", bytes);
    test::write_file(dir / "p.tar.gz", bytes);
    test::run_child("/usr/bin/minisign",
                    {"-S", "-s", (dir / "k.key").string(), "-m", (dir / "p.tar.gz").string()}, "");
    const std::string sig = test::read_file(dir / "p.tar.gz.minisig");
    std::string b64(4 * ((sig.size() + 2) / 3) + 1, '\0');
    b64.resize(static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(b64.data()),
        reinterpret_cast<const unsigned char*>(sig.data()), static_cast<int>(sig.size()))));
    host.put("/webos/installer/latest.json", R"({"version":")" + version + R"(","url":")"
                                                 + host.url("/p.tar.gz") + R"(","signature":")"
                                                 + b64 + "\"}");
  }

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
                                     (dir / "k.pub").string(),
                                     "--app-dir",
                                     app.string()};
    if (allow_close) args.push_back("--allow-close");
    return test::run_child("/usr/bin/xvfb-run", args, "",
                           {{"HOME", dir.path().string()},
                            {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                            {"ZELQ_TEST_APP_REPORT", (dir / "relaunched").string()}},
                           120s);
  }
};

TEST_F(UpdateGateTest, NoUpdateGoesToTheWizard) {
  offer("0.3.0");
  const auto r = window(false);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("PASS no update goes to the wizard"), std::string::npos) << r.out;
  EXPECT_EQ(test::run_child(app / "zelq-tv-install", {}, "").out, "0.3.0\n");
}

TEST_F(UpdateGateTest, AnUpdateShowsTheBarInstallsAndRelaunches) {
  offer("0.3.1");
  const auto r = window(true);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("PASS an update shows the bar"), std::string::npos) << r.out;
  EXPECT_EQ(test::wait_for_line(dir / "relaunched", 5s), "0.3.1\n")
      << "the relaunched program is the new version";
}

}  // namespace
}  // namespace zelq
