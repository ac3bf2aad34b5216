// Releases made by zelq-release, served by a real nginx at the build's release host address, and
// taken by the installer itself: zelq-headless (check_update, a Samsung install with the fake
// tool) and the self-updater. Then each one-byte mistake a maker can make after the kit signed,
// refused by the installer and reported by `zelq-release check`, in a folder and on the host.
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "app/updater/self_updater.hpp"
#include "config/identity.hpp"
#include "infra/crypto/crypto.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/headless.hpp"
#include "support/release_host.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using json::Json;
using namespace std::chrono_literals;

// The packages are named for 0.3.1, the version the kit's update command signs at 80. The
// self-updater reports 0.3.0, so 0.3.1 is offered to it; the renaming case swaps in a 0.3.2 name.
const std::string linux_name = "zelq-tv-install-0.3.1-linux-x86_64.tar.gz";
const std::string windows_name = "zelq-tv-install-0.3.1-windows-x86_64-setup.exe";
// The folder's mark goes both into the installed folder and, through test::marked, into the Linux
// package; the last case builds a package without it.
const std::string mark_name(config::app_folder_mark);

// Each test gets a fresh temporary folder, its own release host and an HTTP client on a two-thread
// pool; all paths below live inside that folder.
class ReleaseRoundTrip : public ::testing::Test {
 protected:
  test::TempDir dir;
  // home and tmp become the headless child's HOME and TMPDIR; work holds the source files handed
  // to the kit, never the published ones.
  fs::path home = dir / "home", resources = dir / "resources", tmp = dir / "tmp",
           work = dir / "work";
  // The host listens on the build's configured release port, the address the installer's feeds and
  // the kit's URLs point at.
  test::ReleaseHost host{test::configured_release_port()};
  asio::thread_pool pool{2};
  // Connects get 3 s; the low-speed pair gives up on a transfer that stays below 1024 bytes per
  // second for 2 s, so a stalled host fails the test instead of hanging it.
  http::Client client{
      pool.get_executor(), nullptr,
      http::Timeouts{.connect = 3000ms, .low_speed_bytes = 1024, .low_speed_time = 2s}};
  // update.key and update.pub in this folder are what the cases below sign with and verify
  // against.
  const fs::path keys = test::testbed_keys_dir();

  void SetUp() override {
    // dir/app is the folder the self-updater treats as its own install.
    for (const fs::path& d : {home, resources / "samsung", tmp, work, dir / "app"})
      fs::create_directories(d);
    // The fake tool goes where --resources points, so zelq-headless runs it instead of a real one.
    fs::copy_file(fs::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
                  resources / "samsung/apps2samsung-cli-x64");
    // The fake tool's "installed" answer lists the app at 2.5.0, the version the samsung feed
    // publishes at 78, so the install at 158 is confirmed.
    test::write_file(dir / "scenario.json",
                     R"({"installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 2.5.0"}]}]})");
    // The ipk and wgt contents differ, so copying one into the other's place changes the digest.
    test::write_file(work / "zelq-tv.ipk", std::string(40'000, 'i') + "webos package");
    test::write_file(work / "zelq-tv.wgt", std::string(30'000, 'w') + "samsung package");
    // The Linux package carries the folder's mark, the same mark written into dir/app below.
    test::write_file(work / linux_name,
                     test::tar_gz(test::marked(
                         {{.name = "zelq-tv-install",
                           .content = std::string(50'000, 'l') + "installer for linux"}})));
    // The installed folder is the program's own, so that the self-updater goes as far as judging
    // the package it downloads.
    test::write_file(dir / "app" / mark_name, mark_name + "\n");
    // This installer is plain bytes; one test pads it past the installer cap.
    test::write_file(work / windows_name, std::string(20'000, 'x') + "installer for windows");
  }

  // Every kit call is a separate process with empty input, given at most two minutes.
  static test::ChildResult kit(const std::vector<std::string>& args) {
    return test::run_child(ZELQ_RELEASE_EXE, args, "", {}, 2min);
  }

  // The whole release, made anew by the kit in the host's document root.
  void make_release() {
    // Emptying the root first means each call starts clean, so the case loop at 298 never sees an
    // earlier case's tampering.
    fs::remove_all(host.root());
    const std::string out = host.root().string();
    // One brand's feed: its manifest and signature go into the root, and the package URL points at
    // the host, so installers download from there.
    const auto feed = [&](const std::string& brand, const std::string& app, const std::string& v,
                          const std::string& file, const std::string& path) {
      const auto r = kit({"feed", "--keys", keys.string(), "--brand", brand, "--package",
                          (work / file).string(), "--url", host.url(path), "--version", v,
                          "--app-id", app, "--notes", brand + " notes", "--out", out});
      ASSERT_EQ(r.exit_code, 0) << r.err;
    };
    feed("webos", "com.zelq.iptvplayer", "1.4.0", "zelq-tv.ipk", "/webos/zelq-tv-1.4.0.ipk");
    feed("samsung", "zelqIPTVpl.VADIZIVUZadado", "2.5.0", "zelq-tv.wgt",
         "/samsung/zelq-tv-2.5.0.wgt");
    // The update command signs both installer packages as 0.3.1 under the https base; the document
    // it writes is read at webos/installer/latest.json.
    const auto r = kit({"update", "--keys", keys.string(), "--version", "0.3.1", "--url-base",
                        "https://" + host.host(), "--out", out, (work / linux_name).string(),
                        (work / windows_name).string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // target is either the document-root folder or the https base; the tests run both and expect the
  // same findings.
  test::ChildResult check(const std::string& target) const {
    return kit({"check", "--keys", keys.string(), target});
  }

  // Through HOME and TMPDIR the program's files stay inside the test folder; FAKE_SAMSUNG_LOG
  // receives one JSON line per tool call.
  test::HeadlessOutcome headless(const std::string& cmd, const Json& args) const {
    return test::run_headless(cmd, args, {"--resources", resources.string()},
                              {{"HOME", home.string()},
                               {"TMPDIR", tmp.string()},
                               {"FAKE_SAMSUNG_LOG", (dir / "calls.jsonl").string()},
                               {"FAKE_SAMSUNG_SCENARIO", (dir / "scenario.json").string()}});
  }
  // The brand "lg" is answered from the webos feed, as the test at 154 shows.
  Json check_update(const std::string& brand) const {
    return headless("check_update", {{"brand", brand}}).reply["ok"];
  }

  // current_version 0.3.0 is below the published 0.3.1, so check() offers the update; app_dir is
  // the marked folder from SetUp.
  app::updater::SelfUpdater updater() const {
    return app::updater::SelfUpdater({.document_url = host.url("/webos/installer/latest.json"),
                                      .public_key_file = test::read_file(keys / "update.pub"),
                                      .current_version = "0.3.0",
                                      .app_dir = dir / "app",
                                      .executable = "zelq-tv-install"},
                                     client);
  }
  // What the self-updater makes of the update: the offer and the package's check, as it runs
  // them before it installs anything.
  std::expected<void, std::string> self_update_check() {
    // Errors come from the first failing step: the check, no offer at all, the download, then the
    // package verification.
    auto u = updater();
    auto offer = test::run_to_end(u.check());
    // The result is an expected holding an optional: an error means the check failed, an empty
    // optional means nothing newer.
    if (!offer) return std::unexpected(offer.error().message());
    if (!*offer) return std::unexpected(std::string("no update offered"));
    // The download is bounded by http::package_cap.
    auto package = test::run_to_end(client.get((*offer)->url, http::package_cap));
    if (!package) return std::unexpected(package.error());
    // The bytes are judged against the offer, the update public key and this platform's key,
    // exactly as the self-updater does before installing.
    return release::verify_update_package(*package, **offer, test::read_file(keys / "update.pub"),
                                          release::platform_key());
  }
  // The self-updater's own download and install, for a package it must refuse.
  std::string self_update_refusal() {
    auto u = updater();
    // Progress reports go to a no-op. A success yields "installed"; otherwise the error text is
    // compared with a case's expected refusal.
    auto result = test::run_to_end(u.download_and_install([](const json::Json&) {}));
    return result ? "installed" : result.error().message();
  }

  // path is relative to the host's document root, so the host serves the changed bytes on its next
  // request.
  void edit(const std::string& path, const std::function<void(std::string&)>& change) const {
    std::string bytes = test::read_file(host.root() / path);
    change(bytes);
    fs::remove(host.root() / path);
    test::write_file(host.root() / path, bytes);
  }
  // The document's signature for this platform, decoded, changed and encoded again.
  void edit_linux_signature(const std::function<void(std::string&)>& change) const {
    // Only the linux-x86_64 entry is touched; the signature is stored base64-encoded and goes back
    // the same way, written with two-space indentation.
    edit("webos/installer/latest.json", [&](std::string& text) {
      Json doc = Json::parse(text);
      std::string signature =
          *crypto::base64_decode(doc["platforms"]["linux-x86_64"]["signature"].get<std::string>());
      change(signature);
      doc["platforms"]["linux-x86_64"]["signature"] = crypto::base64_encode(signature);
      text = doc.dump(2);
    });
  }
};

// A clean release must pass check with exit 0 and seven output lines from both the folder and the
// host.
TEST_F(ReleaseRoundTrip, TheInstallerTakesWhatTheKitMakes) {
  make_release();
  for (const std::string& target : {host.root().string(), "https://" + host.host()}) {
    const auto checked = check(target);
    EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
    EXPECT_EQ(test::lines_of(checked.out).size(), 7u) << checked.out;
  }
  EXPECT_EQ(check_update("lg"), Json::parse(R"({"online":true,"latest":"1.4.0","installed":null,)"
                                            R"("update_available":true,"notes":"webos notes"})"));
  EXPECT_EQ(check_update("samsung")["latest"], "2.5.0");

  // The reply's source "server" shows the downloaded package was installed, not a shipped one.
  const auto installed = headless("samsung_install", {{"ip", "10.0.0.5"}});
  EXPECT_EQ(installed.reply["ok"], Json::parse(R"({"version":"2.5.0","source":"server"})"))
      << installed.reply.dump();
  // The first logged tool call is the install; its digest matching the work file proves the tool
  // got the bytes the kit published.
  const Json call = Json::parse(test::lines_of(test::read_file(dir / "calls.jsonl")).front());
  EXPECT_EQ(call["packageSha256"],
            crypto::hex_lower(crypto::sha256(test::read_file(work / "zelq-tv.wgt"))));

  const auto update = self_update_check();
  EXPECT_TRUE(update) << update.error();
}

// The kit trusts what the installer's build trusts, and a --ca certificate besides.
TEST_F(ReleaseRoundTrip, CheckTrustsAnExtraCertificateWhenTold) {
  make_release();
  // The untrusted port serves the same release with a certificate outside the build's trust, so
  // the first document fetched, webos/latest.json, fails with a certificate error.
  const std::string untrusted = "https://127.0.0.1:" + std::to_string(host.untrusted_port());
  const auto refused = check(untrusted);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.out.find(untrusted + "/webos/latest.json: Http: SSL certificate problem"),
            std::string::npos)
      << refused.out;
  // untrusted.pem sits next to the document root; with it passed as --ca, the same URL passes.
  const auto trusted = kit({"check", "--keys", keys.string(), "--ca",
                            (host.root().parent_path() / "untrusted.pem").string(), untrusted});
  EXPECT_EQ(trusted.exit_code, 0) << trusted.out << trusted.err;
}

// An update package larger than any installer downloads is not called ok, however well signed:
// check holds it to the installer's own cap, in a folder and on the host.
TEST_F(ReleaseRoundTrip, CheckHoldsUpdatePackagesToTheInstallersCap) {
  // The package is made one byte over installer_cap; make_release still asserts the kit signed it,
  // so only check's cap refuses it.
  fs::resize_file(work / windows_name, release::installer_cap + 1);
  make_release();
  for (const auto& [target, label] :
       {std::pair{host.root().string(), "webos/installer/" + windows_name},
        std::pair{"https://" + host.host(), host.url("/webos/installer/" + windows_name)}}) {
    const auto checked = check(target);
    EXPECT_EQ(checked.exit_code, 1) << checked.out;
    // In a folder the label is the relative path, on the host the full URL; both are followed by
    // the download error.
    EXPECT_NE(checked.out.find(label + ": Http: "), std::string::npos) << target << "\n"
                                                                       << checked.out;
  }
}

TEST_F(ReleaseRoundTrip, EachMistakeAfterSigningIsRefusedAndReported) {
  const fs::path update_key = keys / "update.key";
  // Each case has a tamper step run on a fresh release, the installer's verdict and its expected
  // text, and the file and words that check must print as "file: words".
  struct Case {
    std::string name;
    std::function<void()> tamper;
    std::function<std::string()> installer;  // what the installer makes of it
    std::string refusal;
    std::string file, words;  // the line `check` writes about it
  };
  // A manifest that fails its signature makes check_update report the feed offline, so these cases
  // compare "online" against "offline".
  const auto offline = [this](const std::string& brand) {
    return [this, brand] {
      const Json info = check_update(brand);
      return info["online"].get<bool>() ? "online" : "offline";
    };
  };
  // The closure returns the err code alone when there is one, otherwise the whole reply, so an
  // unexpected success shows in full.
  const auto samsung_install = [this] {
    const auto out = headless("samsung_install", {{"ip", "10.0.0.5"}});
    return out.reply.contains("err") ? out.reply["err"].get<std::string>() : out.reply.dump();
  };
  const auto self_update = [this] { return self_update_refusal(); };
  // `package` in place of the Linux package, signed as the kit signs it.
  const auto sign_anew = [&](const std::string& package) {
    const fs::path published = host.root() / "webos/installer" / linux_name;
    edit("webos/installer/" + linux_name, [&](std::string& b) { b = package; });
    const auto r = test::run_child("/usr/bin/minisign",
                                   {"-S", "-s", update_key.string(), "-m", published.string(), "-x",
                                    (dir / "anew.minisig").string()},
                                   "");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    edit_linux_signature([&](std::string& s) { s = test::read_file(dir / "anew.minisig"); });
  };
  const Case cases[] = {
      {"a line feed added to a manifest",
       [&] { edit("webos/latest.json", [](std::string& b) { b += "\n"; }); }, offline("lg"),
       "offline", "webos/latest.json", "BadSignature"},
      {"a digit of a signature changed",
       [&] {
         // Whatever the first byte was, the ternary yields a different one.
         edit("webos/latest.json.sig", [](std::string& b) { b[0] = b[0] == 'a' ? 'b' : 'a'; });
       },
       offline("lg"), "offline", "webos/latest.json", "BadSignature"},
      {"a manifest's version changed",
       [&] {
         // "2.5.1" has the same length as "2.5.0", so only the signed content changes, not the
         // layout.
         edit("samsung/latest.json",
              [](std::string& b) { b.replace(b.find("2.5.0"), 5, "2.5.1"); });
       },
       offline("samsung"), "offline", "samsung/latest.json", "BadSignature"},
      {"a byte of a package changed",
       [&] { edit("samsung/zelq-tv-2.5.0.wgt", [](std::string& b) { b[100] ^= 1; }); },
       samsung_install, "E_FEED", "samsung/zelq-tv-2.5.0.wgt", "DigestMismatch"},
      {"another file in a package's place",
       [&] {
         // A whole other valid package in the wgt's place is caught by its digest, just like a
         // single flipped byte.
         fs::copy_file(work / "zelq-tv.ipk", host.root() / "samsung/zelq-tv-2.5.0.wgt",
                       fs::copy_options::overwrite_existing);
       },
       samsung_install, "E_FEED", "samsung/zelq-tv-2.5.0.wgt", "DigestMismatch"},
      {"a byte of an update package changed",
       [&] { edit("webos/installer/" + linux_name, [](std::string& b) { b[7] ^= 1; }); },
       self_update, "signature verification failed", "webos/installer/" + linux_name,
       "signature verification failed"},
      {"a trusted comment changed",
       [&] {
         edit_linux_signature([](std::string& s) {
           // Adding 10, the length of "timestamp:", points at the first character after it;
           // toggling between '1' and '2' changes the trusted comment while the signature over the
           // package stays intact.
           const std::size_t at = s.find("timestamp:") + 10;
           s[at] = s[at] == '1' ? '2' : '1';
         });
       },
       self_update, "trusted comment verification failed", "webos/installer/" + linux_name,
       "trusted comment verification failed"},
      {"a package renamed for another version after signing",
       [&] {
         // The file and the document now name 0.3.2, but the signature is still the one the kit
         // made for the 0.3.1 file, so it is refused as not being for the new name.
         const std::string renamed = "zelq-tv-install-0.3.2-linux-x86_64.tar.gz";
         fs::rename(host.root() / "webos/installer" / linux_name,
                    host.root() / "webos/installer" / renamed);
         edit("webos/installer/latest.json", [&](std::string& text) {
           Json doc = Json::parse(text);
           doc["version"] = "0.3.2";
           doc["platforms"]["linux-x86_64"]["url"] = host.url("/webos/installer/" + renamed);
           text = doc.dump(2);
         });
       },
       self_update, "the signature is not for zelq-tv-install-0.3.2-linux-x86_64.tar.gz",
       "webos/installer/zelq-tv-install-0.3.2-linux-x86_64.tar.gz",
       "the signature is not for zelq-tv-install-0.3.2-linux-x86_64.tar.gz"},
      {"a package signed with minisign -t",
       [&] {
         // minisign's -t sets the trusted comment by hand; the signature verifies, but its comment
         // does not name the package, hence "not for" the 0.3.1 file.
         const fs::path package = host.root() / "webos/installer" / linux_name;
         const auto r = test::run_child("/usr/bin/minisign",
                                        {"-S", "-s", update_key.string(), "-m", package.string(),
                                         "-x", (dir / "t.minisig").string(), "-t", "zelq 0.3.1"},
                                        "");
         ASSERT_EQ(r.exit_code, 0) << r.err;
         edit_linux_signature([&](std::string& s) { s = test::read_file(dir / "t.minisig"); });
       },
       self_update, "the signature is not for " + linux_name, "webos/installer/" + linux_name,
       "the signature is not for " + linux_name},
      {"a package without the folder's mark, signed by hand",
       [&] { sign_anew(test::tar_gz({{.name = "zelq-tv-install", .content = "program"}})); },
       self_update, "update package: it has no " + mark_name, "webos/installer/" + linux_name,
       "update package: it has no " + mark_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh release, so only its own tampering is present.
    make_release();
    c.tamper();
    EXPECT_EQ(c.installer(), c.refusal);
    for (const auto& [target, label] :
         {std::pair{host.root().string(), c.file},
          std::pair{"https://" + host.host(), host.url("/" + c.file)}}) {
      const auto checked = check(target);
      EXPECT_EQ(checked.exit_code, 1) << target;
      // The trailing newline requires the words to end check's line, not merely start it.
      EXPECT_NE(checked.out.find(label + ": " + c.words + "\n"), std::string::npos)
          << target << "\n"
          << checked.out;
    }
  }
}

}  // namespace
}  // namespace zelq
