// zelq-release as a maker runs it: its keys and files with Debian's minisign and openssl, and
// what it refuses. Everything runs the real program; nothing here needs a network.
#include <random>
#include <regex>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/identity.hpp"
#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using json::Json;
using test::ChildResult;

constexpr std::string_view linux_package = "zelq-tv-install-0.3.1-linux-x86_64.tar.gz";
constexpr std::string_view windows_package = "zelq-tv-install-0.3.1-windows-x86_64-setup.exe";

// A Linux update package as the installer takes it: the program and the folder's mark.
std::string linux_folder(const std::string& program = "program") {
  return test::tar_gz(test::marked({{.name = "zelq-tv-install", .content = program}}));
}

class ReleaseKitCli : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path keys = dir / "keys";
  fs::path site = dir / "site";

  void SetUp() override { ASSERT_EQ(kit({"keygen", keys.string()}).exit_code, 0); }

  static ChildResult kit(const std::vector<std::string>& args, const std::string& input = "") {
    return test::run_child(ZELQ_RELEASE_EXE, args, input, {}, std::chrono::minutes(5));
  }
  static ChildResult tool(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "") {
    return test::run_child(program, args, input, {}, std::chrono::minutes(5));
  }

  fs::path file(const std::string& name, std::string_view bytes) const {
    test::write_file(dir / "in" / name, bytes);
    return dir / "in" / name;
  }

  std::vector<std::string> feed_args(
      const fs::path& package, const std::string& url = "https://h.example/webos/z.ipk") const {
    return {"feed",
            "--keys",
            keys.string(),
            "--brand",
            "webos",
            "--package",
            package.string(),
            "--url",
            url,
            "--version",
            "1.4.0",
            "--app-id",
            "com.zelq.iptvplayer",
            "--out",
            site.string()};
  }
  std::vector<std::string> update_args(const std::vector<fs::path>& packages,
                                       const std::string& version = "0.3.1") const {
    std::vector<std::string> args = {"update",     "--keys",     keys.string(),       "--version",
                                     version,      "--url-base", "https://h.example", "--out",
                                     site.string()};
    for (const fs::path& p : packages) args.push_back(p.string());
    return args;
  }

  // A site holding a webos feed (its package z.ipk, returned) and a Linux update (linux_update()),
  // for refusals to leave as it is.
  fs::path publish_feed_and_update() {
    const fs::path ipk = file("z.ipk", "package");
    EXPECT_EQ(kit(feed_args(ipk)).exit_code, 0);
    test::write_file(linux_update(), linux_folder());
    EXPECT_EQ(kit(update_args({linux_update()})).exit_code, 0);
    return ipk;
  }
  fs::path linux_update() const { return dir / "update" / std::string(linux_package); }

  // Every file below the site and its bytes.
  std::map<std::string, std::string> site_files() const {
    std::map<std::string, std::string> out;
    if (!fs::exists(site)) return out;
    for (const auto& e : fs::recursive_directory_iterator(site))
      if (e.is_regular_file())
        out[e.path().lexically_relative(site).string()] = test::read_file(e.path());
    return out;
  }
};

TEST_F(ReleaseKitCli, KeygenPrintsTheBuildSettingsAndNoSecret) {
  const fs::path fresh = dir / "fresh";
  const auto made = kit({"keygen", fresh.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_TRUE(std::regex_match(made.out, std::regex("-DZELQ_FEED_VERIFY_KEY=[0-9a-f]{64} "
                                                    "-DZELQ_UPDATER_PUBKEY=[A-Za-z0-9+/]{151}=\n")))
      << made.out;
  EXPECT_NE(made.out.find(test::read_file(fresh / "feed.pub").substr(0, 64)), std::string::npos);
  for (const std::string secret : {"feed.key", "update.key"}) {
    const auto lines = test::lines_of(test::read_file(fresh / secret));
    for (const std::string& line : lines) {
      if (line.find("-----") != std::string::npos || line.starts_with("untrusted")) continue;
      EXPECT_EQ((made.out + made.err).find(line), std::string::npos) << secret;
    }
    struct stat st {};
    ASSERT_EQ(::stat((fresh / secret).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << secret;
  }

  const std::string before = test::read_file(fresh / "feed.key");
  const auto again = kit({"keygen", fresh.string()});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("keys are never replaced"), std::string::npos) << again.err;
  EXPECT_EQ(test::read_file(fresh / "feed.key"), before);
}

TEST_F(ReleaseKitCli, EverySubcommandExplainsItself) {
  for (const std::string sub : {"keygen", "feed", "update", "check"}) {
    const auto help = kit({sub, "--help"});
    EXPECT_EQ(help.exit_code, 0) << sub;
    EXPECT_TRUE(help.out.starts_with("zelq-release " + sub + " ")) << help.out;
  }
  EXPECT_EQ(kit({"--help"}).exit_code, 0);
  EXPECT_EQ(kit({}).exit_code, 2);
  EXPECT_EQ(kit({"sign"}).exit_code, 2);
  const auto unknown = kit({"feed", "--keys", keys.string(), "--colour", "x"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("unknown option --colour"), std::string::npos) << unknown.err;
  EXPECT_NE(kit({"feed", "--keys", keys.string()}).err.find("is required"), std::string::npos);
}

// Each refusal says what is wrong, and leaves the site exactly as it was.
TEST_F(ReleaseKitCli, BadInputIsRefusedAndNothingIsHalfWritten) {
  const fs::path ipk = publish_feed_and_update();
  const fs::path update_dir = linux_update().parent_path();
  const auto before = site_files();
  ASSERT_EQ(before.size(), 6u);

  auto with = [](std::vector<std::string> args, const std::string& option,
                 const std::string& value) {
    const auto at = std::ranges::find(args, option);
    *(at + 1) = value;
    return args;
  };
  test::write_file(dir / ("other/" + std::string(linux_package)), "again");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"a missing package", feed_args(dir / "missing.ipk"), "missing.ipk: no such file"},
      {"an existing output", feed_args(ipk), "exists already (--force replaces it)"},
      {"an http URL", feed_args(ipk, "http://h.example/webos/z.ipk"), "not an https:// URL"},
      {"a URL that is a folder", feed_args(ipk, "https://h.example/webos/"), "must name a file"},
      {"the other brand's app", with(feed_args(ipk), "--app-id", "zelqIPTVpl.VADIZIVUZadado"),
       "installers refuse a manifest naming"},
      {"an unknown brand", with(feed_args(ipk), "--brand", "lg"), "unknown brand \"lg\""},
      {"a package named for another version", update_args({update_dir / linux_package}, "0.3.2"),
       std::string(linux_package) + ": not the name of a package of 0.3.2"},
      {"a package named for no platform",
       update_args({file("zelq-tv-install-0.3.1-linux.tar.gz", "x")}),
       "installers look for exactly one of"},
      {"two packages for one platform",
       update_args({update_dir / linux_package, dir / "other" / std::string(linux_package)}),
       "a second package for linux-x86_64"},
      {"a version with a v", update_args({update_dir / linux_package}, "v0.3.1"),
       "without a leading v"},
      {"a package without the folder's mark",
       update_args({file(std::string(linux_package),
                         test::tar_gz({{.name = "zelq-tv-install", .content = "program"}}))}),
       (dir / "in" / std::string(linux_package)).string() + ": update package: it has no "
           + std::string(config::app_folder_mark)},
      {"a bundle of another program",
       update_args({file("zelq-tv-install-0.3.1-darwin-aarch64.app.tar.gz",
                         test::tar_gz({{.name = "Other.app/Contents/Info.plist",
                                        .content = "<key>CFBundleIdentifier</key><string>"
                                                   "com.example</string>"}}))}),
       "zelq-tv-install-0.3.1-darwin-aarch64.app.tar.gz: update package: its bundle identifier is "
       "not "
           + std::string(config::bundle_id)},
      {"an existing update", update_args({update_dir / linux_package}), "exists already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refused = kit(c.args);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(c.error), std::string::npos) << refused.err;
    EXPECT_EQ(site_files(), before);
  }

  // An older publication time than the manifest there: installers that saw that one would refuse
  // this one, so it is refused even with --force.
  auto older = feed_args(ipk);
  older.insert(older.end(), {"--published", "2000-01-01T00:00:00Z", "--force"});
  const auto replay = kit(older);
  EXPECT_EQ(replay.exit_code, 1);
  EXPECT_NE(replay.err.find("refuse an older one as a replay"), std::string::npos) << replay.err;
  auto not_a_time = feed_args(ipk);
  not_a_time.insert(not_a_time.end(), {"--published", "yesterday", "--force"});
  EXPECT_NE(kit(not_a_time).err.find("is not an RFC 3339 date-time"), std::string::npos);
  EXPECT_EQ(site_files(), before);

  auto forced = with(feed_args(ipk), "--version", "1.5.0");
  forced.push_back("--force");
  ASSERT_EQ(kit(forced).exit_code, 0);
  EXPECT_NE(test::read_file(site / "webos/latest.json").find("\"version\": \"1.5.0\""),
            std::string::npos);
}

// A package published over a file the kit writes itself would replace what installers trust, or
// their own update: refused, with --force too, in any letter case.
TEST_F(ReleaseKitCli, APackageNeverReplacesAFileTheKitWrites) {
  const fs::path ipk = publish_feed_and_update();
  const auto before = site_files();
  ASSERT_EQ(before.size(), 6u);
  for (const std::string& path : std::vector<std::string>{
           "webos/latest.json", "webos/latest.json.sig", "samsung/latest.json",
           "samsung/latest.json.sig", "webos/installer/latest.json",
           "webos/installer/" + std::string(linux_package), "webos/installer/new/z.ipk",
           "Samsung/Latest.JSON", "WEBOS/Installer/latest.json"}) {
    auto args = feed_args(ipk, "https://h.example/" + path);
    args.push_back("--force");
    const auto refused = kit(args);
    EXPECT_EQ(refused.exit_code, 1) << path;
    EXPECT_NE(refused.err.find("names a file the kit writes itself"), std::string::npos)
        << path << ": " << refused.err;
    EXPECT_EQ(site_files(), before) << path;
  }
  auto elsewhere = feed_args(ipk, "https://h.example/webos/installers/z.ipk");
  elsewhere.push_back("--force");
  EXPECT_EQ(kit(elsewhere).exit_code, 0) << "a folder of a name alike is the maker's";
}

// A publication time from the future would have installers refuse every correctly dated manifest
// after it: refused, even with --force. A past time, or one a minute ahead, is the maker's to
// give. A manifest from the future that an earlier kit wrote is replaced, with a word.
TEST_F(ReleaseKitCli, APublicationTimeFromTheFutureIsRefused) {
  const fs::path ipk = file("z.ipk", "package");
  const auto at = [&](const std::string& time) {
    auto args = feed_args(ipk);
    args.insert(args.end(), {"--published", time, "--force"});
    return kit(args);
  };
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  for (const std::string& future :
       {std::string("9999-12-31T23:59:59Z"), std::string("2062-12-01T10:00:00Z"),
        format_rfc3339(now + std::chrono::minutes(10))}) {
    const auto refused = at(future);
    EXPECT_EQ(refused.exit_code, 1) << future;
    EXPECT_NE(refused.err.find("is more than 5 minutes ahead of this machine's clock"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(site_files(), (std::map<std::string, std::string>{}));
  }
  const auto past = at("2020-01-01T00:00:00Z");
  EXPECT_EQ(past.exit_code, 0) << past.err;
  const auto ahead = at(format_rfc3339(now + std::chrono::minutes(1)));
  EXPECT_EQ(ahead.exit_code, 0) << ahead.err;

  Json earlier = Json::parse(test::read_file(site / "webos/latest.json"));
  earlier["published"] = "9999-12-31T23:59:59Z";
  test::write_file(site / "webos/latest.json", earlier.dump(2));
  auto args = feed_args(ipk);
  args.push_back("--force");
  const auto replaced = kit(args);
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_NE(replaced.err.find("latest.json was dated 9999-12-31T23:59:59Z, ahead of this "
                              "machine's clock; it is replaced"),
            std::string::npos)
      << replaced.err;
  EXPECT_EQ(kit({"check", "--keys", keys.string(), site.string()}).exit_code, 0);
}

TEST_F(ReleaseKitCli, ASecretKeyOthersCanReadIsWarnedAbout) {
  fs::permissions(keys / "feed.key", fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::add);
  const auto made = kit(feed_args(file("z.ipk", "package")));
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.err.find("warning: " + (keys / "feed.key").string()
                          + ": others can read this secret key (mode 0644)"),
            std::string::npos)
      << made.err;
}

// The feed's signature is plain Ed25519 over the manifest's exact bytes: openssl agrees, and
// disagrees once a byte changes.
TEST_F(ReleaseKitCli, TheFeedSignatureVerifiesWithOpenssl) {
  ASSERT_EQ(kit(feed_args(file("z.ipk", "package"))).exit_code, 0);
  const auto sig =
      crypto::hex_decode(test::read_file(site / "webos/latest.json.sig").substr(0, 128));
  ASSERT_TRUE(sig);
  test::write_file(dir / "sig.bin", std::string(sig->begin(), sig->end()));
  ASSERT_EQ(tool("/usr/bin/openssl", {"pkey", "-in", (keys / "feed.key").string(), "-pubout",
                                      "-out", (dir / "pub.pem").string()})
                .exit_code,
            0);
  const auto verify = [&](const fs::path& message) {
    return tool("/usr/bin/openssl",
                {"pkeyutl", "-verify", "-rawin", "-pubin", "-inkey", (dir / "pub.pem").string(),
                 "-sigfile", (dir / "sig.bin").string(), "-in", message.string()});
  };
  const auto good = verify(site / "webos/latest.json");
  EXPECT_EQ(good.exit_code, 0) << good.out << good.err;
  EXPECT_NE(good.out.find("Signature Verified Successfully"), std::string::npos);
  test::write_file(dir / "changed.json", test::read_file(site / "webos/latest.json") + "\n");
  EXPECT_NE(verify(dir / "changed.json").exit_code, 0);
}

// minisign verifies the kit's update signatures, signs with the kit's keys, and what it signs the
// kit's check accepts.
TEST_F(ReleaseKitCli, MinisignAndTheKitShareKeysAndSignatures) {
  const fs::path package = dir / "packages" / std::string(linux_package);
  // A program that does not compress: the package stays larger than one 64 KiB read.
  std::mt19937 noise(7);
  std::string program(70'000, '\0');
  for (char& c : program) c = static_cast<char>(noise());
  test::write_file(package, linux_folder(program));
  ASSERT_EQ(kit(update_args({package})).exit_code, 0);
  const fs::path published = site / "webos/installer" / std::string(linux_package);
  const auto verified = tool(
      "/usr/bin/minisign", {"-V", "-p", (keys / "update.pub").string(), "-m", published.string()});
  EXPECT_EQ(verified.exit_code, 0) << verified.err;
  EXPECT_NE(verified.out.find("file:" + std::string(linux_package) + "\thashed"),
            std::string::npos);

  // minisign signs with the kit's key; its signature in the document passes the kit's check.
  const auto signed_by_minisign =
      tool("/usr/bin/minisign", {"-S", "-s", (keys / "update.key").string(), "-m", package.string(),
                                 "-x", (dir / "by-minisign").string()});
  ASSERT_EQ(signed_by_minisign.exit_code, 0) << signed_by_minisign.err;
  const fs::path document = site / "webos/installer/latest.json";
  Json doc = Json::parse(test::read_file(document));
  doc["platforms"]["linux-x86_64"]["signature"] =
      crypto::base64_encode(test::read_file(dir / "by-minisign"));
  test::write_file(document, doc.dump(2));
  const auto checked = kit({"check", "--keys", keys.string(), site.string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_NE(
      checked.out.find("webos/installer/" + std::string(linux_package) + ": ok (linux-x86_64)"),
      std::string::npos)
      << checked.out;
}

// Passphrases, with minisign's own cost (scrypt over 1 GiB): the kit encrypts as minisign does,
// and reads minisign's encrypted keys; a wrong passphrase writes nothing.
TEST_F(ReleaseKitCli, EncryptedKeysWorkBothWays) {
  const fs::path package = dir / "packages" / std::string(windows_package);
  test::write_file(package, "setup program");

  const fs::path locked = dir / "locked";
  const auto made = kit({"keygen", locked.string(), "--passphrase-fd", "0"}, "open sesame\n");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.err.find("update.key (encrypted)"), std::string::npos);
  const auto by_minisign = tool("/usr/bin/minisign",
                                {"-S", "-s", (locked / "update.key").string(), "-m",
                                 package.string(), "-x", (dir / "sig").string()},
                                "open sesame\n");
  EXPECT_EQ(by_minisign.exit_code, 0) << by_minisign.out << by_minisign.err;

  keys = locked;
  const auto wrong = kit(update_args({package}));
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_NE(wrong.err.find("no passphrase was given (--passphrase-fd N"), std::string::npos)
      << wrong.err;
  auto with_fd = update_args({package});
  with_fd.insert(with_fd.end(), {"--passphrase-fd", "0"});
  const auto mistyped = kit(with_fd, "open sesam\n");
  EXPECT_EQ(mistyped.exit_code, 1);
  EXPECT_NE(mistyped.err.find("wrong passphrase"), std::string::npos) << mistyped.err;
  EXPECT_EQ(site_files(), (std::map<std::string, std::string>{}));

  // A key minisign made and encrypted, read by the kit.
  const fs::path theirs = dir / "theirs";
  fs::create_directories(theirs);
  fs::copy_file(keys / "feed.key", theirs / "feed.key");
  fs::copy_file(keys / "feed.pub", theirs / "feed.pub");
  const auto generated =
      tool("/usr/bin/minisign",
           {"-G", "-p", (theirs / "update.pub").string(), "-s", (theirs / "update.key").string()},
           "their secret\ntheir secret\n");
  ASSERT_EQ(generated.exit_code, 0) << generated.err;
  keys = theirs;
  auto theirs_args = update_args({package});
  theirs_args.insert(theirs_args.end(), {"--passphrase-fd", "0"});
  const auto published = kit(theirs_args, "their secret\n");
  ASSERT_EQ(published.exit_code, 0) << published.err;
  EXPECT_EQ(kit({"check", "--keys", theirs.string(), site.string()}).exit_code, 0);
}

// What the host writes reaches the terminal without its control characters: a platform key or a
// URL of the (unsigned) update document cannot erase a line, move the cursor or retitle the window.
TEST_F(ReleaseKitCli, CheckEscapesControlCharactersFromTheHost) {
  const fs::path package = dir / "packages" / std::string(linux_package);
  test::write_file(package, linux_folder());
  ASSERT_EQ(kit(update_args({package})).exit_code, 0);
  const fs::path document = site / "webos/installer/latest.json";
  Json doc = Json::parse(test::read_file(document));
  doc["platforms"]["\x1b[2K\rwebos: ok\x1b]0;owned\x07"] = doc["platforms"]["linux-x86_64"];
  doc["platforms"]["linux-x86_64"]["url"] = "https://h.example/webos/installer/\x1b[1A\u009b2K.gz";
  test::write_file(document, doc.dump(2));

  const auto checked = kit({"check", "--keys", keys.string(), site.string()});
  EXPECT_EQ(checked.exit_code, 1);
  for (const char control : {'\x1b', '\r', '\x07'})
    EXPECT_EQ(checked.out.find(control), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find("platforms.\\x1b[2K\\x0dwebos: ok\\x1b]0;owned\\x07: no installer "
                             "is built for it\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("webos/installer/\\x1b[1A\\u009b2K.gz: Http: not found\n"),
            std::string::npos)
      << checked.out;
}

// With a passphrase, feed.key is encrypted too, as openssl pkcs8 -topk8 -scrypt does (openssl reads
// it), and feed needs the passphrase as update does; a wrong one writes nothing.
TEST_F(ReleaseKitCli, APassphraseEncryptsTheFeedKeyToo) {
  const fs::path locked = dir / "locked";
  const auto made = kit({"keygen", locked.string(), "--passphrase-fd", "0"}, "open sesame\n");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.err.find("feed.key (encrypted)"), std::string::npos) << made.err;
  EXPECT_TRUE(
      test::read_file(locked / "feed.key").starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"));
  const auto by_openssl = [&](const std::string& passphrase) {
    return tool("/usr/bin/openssl",
                {"pkey", "-in", (locked / "feed.key").string(), "-passin", "fd:0", "-pubout",
                 "-outform", "DER", "-out", (dir / "pub.der").string()},
                passphrase + "\n");
  };
  const auto opened = by_openssl("open sesame");
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  const std::string der = test::read_file(dir / "pub.der");
  EXPECT_EQ(crypto::hex_lower(std::vector<std::uint8_t>(der.end() - 32, der.end())) + "\n",
            test::read_file(locked / "feed.pub"));
  EXPECT_NE(by_openssl("open sesam").exit_code, 0);

  keys = locked;
  const fs::path ipk = file("z.ipk", "package");
  const auto refused = kit(feed_args(ipk));
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("feed.key: the key is encrypted and no passphrase was given "
                             "(--passphrase-fd N"),
            std::string::npos)
      << refused.err;
  auto with_fd = feed_args(ipk);
  with_fd.insert(with_fd.end(), {"--passphrase-fd", "0"});
  const auto mistyped = kit(with_fd, "open sesam\n");
  EXPECT_EQ(mistyped.exit_code, 1);
  EXPECT_NE(mistyped.err.find("feed.key: wrong passphrase"), std::string::npos) << mistyped.err;
  EXPECT_EQ(site_files(), (std::map<std::string, std::string>{}));
  const auto published = kit(with_fd, "open sesame\n");
  EXPECT_EQ(published.exit_code, 0) << published.err;
  EXPECT_EQ(kit({"check", "--keys", locked.string(), site.string()}).exit_code, 0);
}

// check on a folder: every file it reads, and what a kit run that was killed may leave.
TEST_F(ReleaseKitCli, CheckReadsTheFolderAsTheSite) {
  EXPECT_EQ(kit({"check", "--keys", keys.string(), dir.path().string()}).exit_code, 1)
      << "nothing to check";
  ASSERT_EQ(kit(feed_args(file("z.ipk", "package"))).exit_code, 0);
  const fs::path package = dir / "packages" / std::string(linux_package);
  test::write_file(package, linux_folder());
  ASSERT_EQ(kit(update_args({package})).exit_code, 0);

  const auto all = kit({"check", "--keys", keys.string(), site.string()});
  EXPECT_EQ(all.exit_code, 0) << all.out << all.err;
  const auto lines = test::lines_of(all.out);
  ASSERT_EQ(lines.size(), 5u) << all.out;
  EXPECT_TRUE(lines[0].starts_with("webos/latest.json: ok (version 1.4.0, published ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("webos/z.ipk: ok (sha256 ")) << lines[1];
  EXPECT_EQ(lines[2], "samsung/latest.json: absent (not checked)");
  EXPECT_EQ(lines[3], "webos/installer/latest.json: ok (version 0.3.1)");
  EXPECT_EQ(lines[4], "webos/installer/" + std::string(linux_package) + ": ok (linux-x86_64)");

  const auto same = kit({"check", "--keys", keys.string(), "--current", "0.3.1", site.string()});
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_NE(same.out.find("version 0.3.1 is not newer than 0.3.1"), std::string::npos) << same.out;
  EXPECT_EQ(kit({"check", "--keys", keys.string(), "--current", "0.3.0", site.string()}).exit_code,
            0);

  test::write_file(site / "webos/.latest.json.0b0c3f0e-3f0a-4d6e-9c51-2a5b8e7f1d20.tmp", "{");
  const auto leftover = kit({"check", "--keys", keys.string(), site.string()});
  EXPECT_EQ(leftover.exit_code, 1);
  EXPECT_NE(leftover.out.find("left by an interrupted run"), std::string::npos) << leftover.out;
}

}  // namespace
}  // namespace zelq
