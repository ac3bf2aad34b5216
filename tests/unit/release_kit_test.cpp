// The release kit's own code: keys, minisign's formats, the command line and the files
// of a site. What the kit makes is always checked with the installer's verification code.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include "config/identity.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/app_folder.hpp"
#include "infra/release/minisign.hpp"
#include "infra/release/update_document.hpp"
#include "release_kit/command_line.hpp"
#include "release_kit/ed25519_key.hpp"
#include "release_kit/key_dir.hpp"
#include "release_kit/key_files.hpp"
#include "release_kit/minisign_secret_key.hpp"
#include "release_kit/package_folder.hpp"
#include "release_kit/site_files.hpp"
#include "support/archive_maker.hpp"
#include "support/child.hpp"
#include "support/temp_dir.hpp"

namespace zelq::release_kit {

void PrintTo(const KitFailure& failure, std::ostream* out) {
  *out << "{kind " << static_cast<int>(failure.kind) << ", \"" << failure.detail << "\"}";
}

namespace {

namespace fs = std::filesystem;

// The cheapest cost libsodium accepts: enough to show the format, quick enough for a unit test.
constexpr ScryptLimits cheap{32'768, 16'777'216};

TEST(Ed25519Key, SignsWhatTheInstallerVerifiesAndReadsItsOwnPem) {
  auto key = Ed25519Key::generate();
  ASSERT_TRUE(key);
  const auto signature = key->sign("manifest bytes");
  EXPECT_TRUE(crypto::ed25519_verify(key->public_key(), signature, "manifest bytes"));
  EXPECT_FALSE(crypto::ed25519_verify(key->public_key(), signature, "manifest bytes "));

  const std::string pem = key->to_pem();
  EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----\n"));
  auto again = Ed25519Key::from_pem(pem);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->public_key(), key->public_key());
  EXPECT_EQ(again->sign("x"), key->sign("x")) << "Ed25519 signatures are deterministic";
  EXPECT_EQ(Ed25519Key::from_seed(key->seed())->public_key(), key->public_key());

  for (std::string_view bad : {std::string_view(""), std::string_view("not a key"),
                               std::string_view(pem).substr(0, pem.size() / 2)}) {
    const auto refused = Ed25519Key::from_pem(bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().kind, KitFault::KeyUnreadable) << bad;
  }
}

class MinisignKeyTest : public ::testing::Test {
 protected:
  MinisignSecretKey key = *MinisignSecretKey::generate();
  std::string data = std::string(5000, 'p') + "package";

  static PassphraseSource given(std::optional<std::string> passphrase) {
    return [passphrase]() -> std::optional<std::string_view> { return passphrase; };
  }
};

TEST_F(MinisignKeyTest, SignsUnderTheFileNameAsTheInstallerExpects) {
  const auto now = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
  const std::string signature = key.sign(data, "zelq-tv-install-0.3.1-linux-x86_64.tar.gz", now);
  const auto comment = release::minisign_verify(data, signature, key.public_key_file());
  ASSERT_TRUE(comment) << comment.error();
  EXPECT_EQ(*comment,
            "timestamp:1790000000\tfile:zelq-tv-install-0.3.1-linux-x86_64.tar.gz\thashed");
  const auto lines = test::lines_of(signature);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "untrusted comment: signature from minisign secret key");
  EXPECT_EQ(crypto::base64_decode(lines[1])->substr(0, 2), "ED")
      << "prehashed, as minisign signs by default";
  EXPECT_FALSE(release::minisign_verify(data + "x", signature, key.public_key_file()));

  const std::string pub = key.public_key_file();
  EXPECT_TRUE(pub.starts_with("untrusted comment: minisign public key "));
  EXPECT_EQ(pub.size(), 113u);
  EXPECT_EQ(crypto::base64_encode(pub).size(), 152u) << "the build setting's length";
}

// The installer's check of an update package, fed what the kit signs: only the package of the
// offered version for the platform that asks passes.
TEST_F(MinisignKeyTest, TheUpdateCheckTakesOnlyThisPlatformsPackageOfTheOfferedVersion) {
  const std::string pub = key.public_key_file();
  const auto offer = [&](std::string_view version, const std::string& signature) {
    release::UpdateOffer o;
    o.version_text = version;
    o.signature = crypto::base64_encode(signature);
    return o;
  };
  const std::string linux_031 = key.sign(data, "zelq-tv-install-0.3.1-linux-x86_64.tar.gz");
  EXPECT_TRUE(release::verify_update_package(data, offer("0.3.1", linux_031), pub, "linux-x86_64"));
  struct Case {
    std::string version, signature, platform, error;
  };
  const Case cases[] = {
      {"0.3.2", linux_031, "linux-x86_64",
       "the signature is not for zelq-tv-install-0.3.2-linux-x86_64.tar.gz"},
      {"0.3.1", linux_031, "darwin-x86_64",
       "the signature is not for zelq-tv-install-0.3.1-darwin-x86_64.app.tar.gz"},
      {"0.3.1", linux_031, "beos-m68k", "no update package is named for beos-m68k"},
      {"0.3.1", key.sign(data + "x", "zelq-tv-install-0.3.1-linux-x86_64.tar.gz"), "linux-x86_64",
       "signature verification failed"},
  };
  for (const Case& c : cases) {
    const auto verified =
        release::verify_update_package(data, offer(c.version, c.signature), pub, c.platform);
    ASSERT_FALSE(verified) << c.error;
    EXPECT_EQ(verified.error(), c.error);
  }
  auto not_base64 = offer("0.3.1", linux_031);
  not_base64.signature = "not base64!";
  EXPECT_EQ(release::verify_update_package(data, not_base64, pub, "linux-x86_64").error(),
            "the update's signature is not Base64");
}

TEST_F(MinisignKeyTest, KeyFilesReadBackEncryptedOrNot) {
  const auto plain = key.file_text(std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(MinisignSecretKey::is_encrypted(*plain), false);
  bool asked = false;
  auto read = MinisignSecretKey::read(*plain, [&] {
    asked = true;
    return std::optional<std::string_view>();
  });
  ASSERT_TRUE(read) << read.error().detail;
  EXPECT_FALSE(asked) << "an unencrypted key needs no passphrase";
  EXPECT_EQ(read->public_key_file(), key.public_key_file());

  const auto encrypted = key.file_text("correct horse", cheap);
  ASSERT_TRUE(encrypted);
  EXPECT_EQ(MinisignSecretKey::is_encrypted(*encrypted), true);
  EXPECT_NE(*encrypted, *key.file_text("correct horse", cheap)) << "a new salt each time";
  auto opened = MinisignSecretKey::read(*encrypted, given("correct horse"));
  ASSERT_TRUE(opened) << opened.error().detail;
  EXPECT_EQ(opened->public_key_file(), key.public_key_file());
  EXPECT_EQ(MinisignSecretKey::read(*encrypted, given("Correct horse")).error(),
            (KitFailure{KitFault::WrongPassphrase, "wrong passphrase"}));
  EXPECT_EQ(
      MinisignSecretKey::read(*encrypted, given(std::nullopt)).error(),
      (KitFailure{KitFault::NoPassphrase, "the key is encrypted and no passphrase was given"}));
}

TEST_F(MinisignKeyTest, ADamagedKeyFileIsRefused) {
  const std::string plain = *key.file_text(std::nullopt);
  const auto lines = test::lines_of(plain);
  std::string payload = *crypto::base64_decode(lines[1]);
  const auto with = [&](std::string changed) {
    return lines[0] + "\n" + crypto::base64_encode(changed) + "\n";
  };
  std::string other_key = payload;
  other_key[70] ^= 1;  // a byte of the secret key: it no longer matches the checksum
  std::string other_kdf = payload;
  other_kdf[2] = 'X';
  const std::string damaged[] = {with(other_key), with(other_kdf),
                                 lines[0] + "\n" + lines[1].substr(4) + "\n", ""};
  for (const std::string& text : damaged) {
    const auto refused = MinisignSecretKey::read(text, {});
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().kind, KitFault::KeyUnreadable) << refused.error().detail;
  }
  EXPECT_EQ(MinisignSecretKey::read(with(other_kdf), {}).error().detail,
            "unsupported key derivation");
}

TEST(KeyDir, MakesOwnerOnlySecretsAndChecksEachPairWhenRead) {
  test::TempDir dir;
  const KeyDir keys{dir / "keys"};
  ASSERT_TRUE(make_keys(keys, std::nullopt));
  for (const fs::path& secret : {keys.feed_key(), keys.update_key(), keys.dir}) {
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << secret;
  }
  std::vector<std::string> warnings;
  const Warn warn = [&](std::string_view w) { warnings.emplace_back(w); };
  const auto feed = load_feed_key(keys, {}, warn);
  ASSERT_TRUE(feed) << feed.error().detail;
  EXPECT_EQ(*load_feed_pub(keys), crypto::hex_lower(feed->public_key()));
  EXPECT_EQ(test::read_file(keys.feed_pub()), *load_feed_pub(keys) + "\n");
  ASSERT_TRUE(load_update_key(keys, {}, warn));
  EXPECT_TRUE(warnings.empty());
  const auto settings = build_settings(keys);
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, "-DZELQ_FEED_VERIFY_KEY=" + *load_feed_pub(keys) + " -DZELQ_UPDATER_PUBKEY="
                           + crypto::base64_encode(test::read_file(keys.update_pub())));
  EXPECT_EQ(settings->find(crypto::hex_lower(feed->seed())), std::string::npos) << "no secret";

  // Never over a folder that holds anything.
  EXPECT_EQ(make_keys(keys, std::nullopt).error().kind, KitFault::Exists);
  EXPECT_EQ(*load_feed_pub(keys), crypto::hex_lower(feed->public_key())) << "nothing replaced";

  // Keys of two folders mixed, and a secret key others can read.
  const KeyDir other{dir / "other"};
  ASSERT_TRUE(make_keys(other, std::nullopt));
  fs::copy_file(other.feed_pub(), keys.feed_pub(), fs::copy_options::overwrite_existing);
  fs::copy_file(other.update_pub(), keys.update_pub(), fs::copy_options::overwrite_existing);
  EXPECT_EQ(load_feed_key(keys, {}, warn).error(),
            (KitFailure{KitFault::KeyMismatch,
                        keys.feed_key().string() + ": is not the secret half of feed.pub"}));
  EXPECT_EQ(load_update_key(keys, {}, warn).error(),
            (KitFailure{KitFault::KeyMismatch,
                        keys.update_key().string() + ": is not the secret half of update.pub"}));
  fs::permissions(other.update_key(), fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::add);
  ASSERT_TRUE(load_update_key(other, {}, warn));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("others can read this secret key (mode 0644)"), std::string::npos)
      << warnings[0];
}

// With a passphrase, feed.key is encrypted as well as update.key, and each needs it to be read;
// a feed.key made before that, not encrypted, is read as it is.
TEST(KeyDir, APassphraseEncryptsBothSecretKeys) {
  test::TempDir dir;
  const KeyDir keys{dir / "keys"};
  const std::string passphrase = "open sesame";
  ASSERT_TRUE(make_keys(keys, passphrase, cheap));
  EXPECT_TRUE(
      test::read_file(keys.feed_key()).starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"));
  EXPECT_EQ(MinisignSecretKey::is_encrypted(test::read_file(keys.update_key())), true);

  const auto source = [](std::optional<std::string_view> text) {
    return PassphraseSource([text] { return text; });
  };
  const auto feed = load_feed_key(keys, source(passphrase), {});
  ASSERT_TRUE(feed) << feed.error().detail;
  EXPECT_EQ(crypto::hex_lower(feed->public_key()), *load_feed_pub(keys));
  EXPECT_TRUE(load_update_key(keys, source(passphrase), {}));
  const std::string feed_key = keys.feed_key().string();
  const KitFailure no_passphrase{KitFault::NoPassphrase,
                                 feed_key + ": the key is encrypted and no passphrase was given"};
  EXPECT_EQ(load_feed_key(keys, source("open sesam"), {}).error(),
            (KitFailure{KitFault::WrongPassphrase, feed_key + ": wrong passphrase"}));
  EXPECT_EQ(load_feed_key(keys, source(std::nullopt), {}).error(), no_passphrase);
  EXPECT_EQ(load_feed_key(keys, {}, {}).error(), no_passphrase);

  const KeyDir plain{dir / "plain"};
  ASSERT_TRUE(make_keys(plain, std::nullopt));
  bool asked = false;
  EXPECT_TRUE(load_feed_key(plain,
                            [&] {
                              asked = true;
                              return std::optional<std::string_view>();
                            },
                            {}));
  EXPECT_FALSE(asked);
}

// Whether `bytes` hold `backwards` read from its end. memchr finds each candidate: the search
// goes through gigabytes under a sanitizer.
bool holds_backwards(std::string_view bytes, std::string_view backwards) {
  const std::size_t length = backwards.size();
  for (std::size_t at = 0; at + length <= bytes.size(); ++at) {
    const void* first =
        std::memchr(bytes.data() + at, backwards.back(), bytes.size() - length + 1 - at);
    if (first == nullptr) return false;
    at = static_cast<std::size_t>(static_cast<const char*>(first) - bytes.data());
    if (std::equal(backwards.rbegin(), backwards.rend(), bytes.begin() + at)) return true;
  }
  return false;
}

// Where a passphrase can be left once it is used: heap, stacks and every other writable mapping
// of this process. True when `backwards`, read from its end, is found there. The needle is kept
// backwards so that the search does not find itself. Mappings larger than any this test fills
// (a sanitizer's shadow and reserves, never written with data) are passed over.
bool in_memory_backwards(std::string_view backwards) {
  constexpr std::size_t largest = std::size_t{1} << 28, window = std::size_t{1} << 20;
  std::ifstream maps("/proc/self/maps");
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return false;
  // Read a window at a time, each overlapping the last by the needle's length; wiped before it
  // is freed, as it may hold what is searched for.
  std::vector<char> copy(window + backwards.size());
  bool found = false;
  for (std::string line; !found && std::getline(maps, line);) {
    unsigned long long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &from, &to, perms) != 3 || perms[0] != 'r'
        || perms[1] != 'w' || to - from > largest)
      continue;
    for (unsigned long long at = from; !found && at < to; at += window) {
      const std::size_t size = std::min<unsigned long long>(copy.size(), to - at);
      const ssize_t n = ::pread(mem, copy.data(), size, static_cast<off_t>(at));
      if (n <= 0) continue;
      found = holds_backwards({copy.data(), static_cast<std::size_t>(n)}, backwards);
    }
  }
  OPENSSL_cleanse(copy.data(), copy.size());
  ::close(mem);
  return found;
}

// The passphrase, read from a descriptor as the kit reads it, encrypts both secret keys and opens
// them again; once it goes, no copy of it is left in memory. (The first 16 bytes of a freed block
// hold the allocator's own pointers, so the search is for what follows them.)
TEST(Passphrase, NoCopyIsLeftInMemoryOnceUsed) {
  const std::string backwards = "!nepo-emases-ti-era-seye-ruoy-ylno-esarhpssap-ym-si-siht";
  test::TempDir dir;
  {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    for (auto c = backwards.rbegin(); c != backwards.rend(); ++c)
      ASSERT_EQ(::write(pipe_fds[1], &*c, 1), 1);
    ASSERT_EQ(::write(pipe_fds[1], "\n", 1), 1);
    ::close(pipe_fds[1]);
    const auto passphrase = read_passphrase(pipe_fds[0]);
    ::close(pipe_fds[0]);
    ASSERT_TRUE(passphrase);
    ASSERT_EQ(passphrase->view().size(), backwards.size());
    ASSERT_TRUE(in_memory_backwards(backwards)) << "the search finds it while it is there";
    const PassphraseSource source = [&] {
      return std::optional<std::string_view>(passphrase->view());
    };
    const KeyDir keys{dir / "keys"};
    ASSERT_TRUE(make_keys(keys, passphrase->view(), cheap));
    ASSERT_TRUE(load_feed_key(keys, source, {}));
    ASSERT_TRUE(load_update_key(keys, source, {}));
  }
  EXPECT_FALSE(in_memory_backwards(std::string_view(backwards).substr(0, backwards.size() - 16)));
}

TEST(Arguments, TakesTheOptionsASubcommandNames) {
  const OptionSpec spec[] = {{"keys", true, true}, {"notes"}, {"force", false}};
  const auto parse = [&](std::vector<std::string> args) { return Arguments::parse(args, spec); };
  auto ok = parse({"--keys", "k", "a", "--notes=x=y", "--force", "--", "--b"});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->value("keys"), "k");
  EXPECT_EQ(ok->value("notes"), "x=y");
  EXPECT_TRUE(ok->flag("force"));
  EXPECT_EQ(ok->operands(), (std::vector<std::string>{"a", "--b"}));
  EXPECT_EQ(parse({"--keys=", "-"})->value("keys"), "");

  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{}, "--keys is required"},
      {{"--keys", "k", "--key", "x"}, "unknown option --key"},
      {{"--keys", "k", "--keys", "j"}, "--keys is given twice"},
      {{"--keys"}, "--keys needs a value"},
      {{"--keys", "k", "--force=yes"}, "--force takes no value"},
  };
  for (const auto& [args, error] : refused) EXPECT_EQ(parse(args).error(), error);
}

TEST(SiteFiles, AUrlIsAPlainPathBelowTheSite) {
  const fs::path root = "/site";
  EXPECT_EQ(path_below(root, "https://cdn.example:8443/webos/zelq-1.ipk"),
            fs::path("/site/webos/zelq-1.ipk"));
  for (std::string_view bad :
       {"http://h/a.ipk", "https://h", "https://h/", "https://h/a/", "https://h//a", "https:///a",
        "https://h/a/../../etc/passwd", "https://h/./a", "https://h/a?x=1", "https://h/a#x",
        "https://h/a%2e", "https://h/a\\b"}) {
    EXPECT_FALSE(path_below(root, bad)) << bad;
  }
}

TEST(SiteFiles, NothingIsWrittenWhenAnyOutputExistsUnlessForced) {
  test::TempDir dir;
  test::write_file(dir / "source", "package");
  test::write_file(dir / "site/b", "old b");
  const std::vector<SiteFile> files = {{dir / "site/x/a", dir / "source"},
                                       {dir / "site/b", std::string("new b")}};
  const auto refused = write_site_files(files, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (KitFailure{KitFault::Exists, (dir / "site/b").string()
                                                               + ": exists already (--force "
                                                                 "replaces it)"}));
  EXPECT_FALSE(fs::exists(dir / "site/x")) << "nothing before the existing one either";

  ASSERT_TRUE(write_site_files(files, true));
  EXPECT_EQ(test::read_file(dir / "site/x/a"), "package");
  EXPECT_EQ(test::read_file(dir / "site/b"), "new b");
  EXPECT_EQ(fs::status(dir / "site/b").permissions() & fs::perms::others_read,
            fs::perms::others_read)
      << "the web server reads what it publishes";
  // A package already in its place is no conflict.
  ASSERT_TRUE(write_site_files({{dir / "site/x/a", dir / "site/x/a"}}, false));
  EXPECT_EQ(test::read_file(dir / "site/x/a"), "package");
  EXPECT_EQ(write_site_files({{dir / "site/c", dir / "missing"}}, false).error().kind,
            KitFault::Refused);
}

// What the kit makes of an update package is what the self-updater makes of it once unpacked: the
// folder it would install (the single top-level folder, else the archive's top) and its mark, or
// on macOS the bundle's identifier, in the installer's words.
TEST(PackageFolder, IsJudgedAsTheSelfUpdaterJudgesIt) {
  const std::string mark_name(config::app_folder_mark);
  const std::string mark = "zelq-tv-install\nresources\n" + mark_name + "\n";
  const auto plist = [](std::string_view id) {
    return "<plist><dict><key>CFBundleIdentifier</key>\n  <string>" + std::string(id)
           + "</string></dict></plist>";
  };
  const std::string id(config::bundle_id);
  const std::string refused = "update package: ";
  using enum PackageFault;
  using app_folder::FolderFault;
  struct Case {
    std::string name, platform, package;
    std::optional<PackageFault> fault;  // nullopt when it is taken
    std::optional<FolderFault> folder;  // why the folder is not the program's own
    std::string error;                  // in the installer's words
  };
  constexpr std::nullopt_t taken = std::nullopt, none = std::nullopt;
  const Case cases[] = {
      {"without the mark", "linux-x86_64",
       test::tar_gz({{.name = "zelq-tv-install", .content = "program"}}), NotOwnFolder,
       FolderFault::NoMark, refused + "it has no " + mark_name},
      {"a mark that does not name an entry", "linux-x86_64",
       test::tar_gz({{.name = "zelq-tv-install", .content = "program"},
                     {.name = "resources/a.txt", .content = "a"},
                     {.name = mark_name, .content = "zelq-tv-install\n" + mark_name + "\n"}}),
       NotOwnFolder, FolderFault::UnlistedEntry,
       refused + mark_name + " does not name \"resources\""},
      {"a mark naming an entry the package lacks", "linux-aarch64",
       test::tar_gz({{.name = "zelq-tv-install", .content = "program"},
                     {.name = mark_name, .content = mark}}),
       NotOwnFolder, FolderFault::MissingEntry,
       refused + mark_name + " names \"resources\", which it does not hold"},
      {"a mark larger than any mark", "linux-x86_64",
       test::tar_gz(
           {{.name = "zelq-tv-install", .content = "program"},
            {.name = "resources/"},
            {.name = mark_name, .content = mark + std::string(app_folder::max_mark_size, '\n')}}),
       NotOwnFolder, FolderFault::NoMark, refused + "it has no " + mark_name},
      {"a mark that is a link", "linux-x86_64",
       test::tar_gz({{.name = "zelq-tv-install", .content = "program"},
                     {.name = "resources/"},
                     {.name = "resources/list", .content = mark},
                     {.name = mark_name, .link = "resources/list"}}),
       NotOwnFolder, FolderFault::NoMark, refused + "it has no " + mark_name},
      {"the entries under one top folder with their mark", "linux-x86_64",
       test::tar_gz({{.name = "zelq-tv-install-0.3.1/"},
                     {.name = "zelq-tv-install-0.3.1/zelq-tv-install", .content = "program"},
                     {.name = "zelq-tv-install-0.3.1/resources/a.txt", .content = "a"},
                     {.name = "zelq-tv-install-0.3.1/" + mark_name, .content = mark}}),
       taken, none, ""},
      {"the entries at the top with their mark", "linux-x86_64",
       test::tar_gz({{.name = "zelq-tv-install", .content = "program"},
                     {.name = "resources/a.txt", .content = "a"},
                     {.name = mark_name, .content = mark}}),
       taken, none, ""},
      {"the entries at the top as tar -C DIR . stores them", "linux-x86_64",
       test::tar_gz({{.name = "./"},
                     {.name = "./zelq-tv-install", .content = "program"},
                     {.name = "./resources/"},
                     {.name = "./" + mark_name, .content = mark}}),
       taken, none, ""},
      {"two top folders, each with a mark", "linux-x86_64",
       test::tar_gz({{.name = "a/" + mark_name, .content = "a\n" + mark_name},
                     {.name = "b/" + mark_name, .content = "b\n" + mark_name}}),
       NotOwnFolder, FolderFault::NoMark, refused + "it has no " + mark_name},
      {"a bundle of this program", "darwin-aarch64",
       test::tar_gz({{.name = "ZELQ TV Install.app/Contents/MacOS/zelq-tv-install", .content = "p"},
                     {.name = "ZELQ TV Install.app/Contents/Info.plist", .content = plist(id)}}),
       taken, none, ""},
      {"a bundle of another program", "darwin-x86_64",
       test::tar_gz({{.name = "Other.app/Contents/Info.plist", .content = plist("com.example")}}),
       NotOwnFolder, FolderFault::WrongBundle, refused + "its bundle identifier is not " + id},
      {"a bundle without its Info.plist", "darwin-x86_64",
       test::tar_gz({{.name = "Other.app/Contents/MacOS/other", .content = "p"}}), NotOwnFolder,
       FolderFault::NoInfoPlist, refused + "it has no Contents/Info.plist"},
      {"not an archive", "linux-x86_64", std::string(5000, 'p'), Unreadable, none,
       refused + "Unrecognized archive format"},
      {"a cut archive", "linux-x86_64",
       test::tar_gz(test::marked({{.name = "zelq-tv-install", .content = std::string(9000, 'p')}}))
           .substr(0, 60),
       Unreadable, none, refused + "truncated gzip input"},
      {"a setup program, which decides for itself", "windows-x86_64", "MZ setup", taken, none, ""},
      {"no platform of an installer", "beos-m68k", "", UnknownPlatform, none,
       "no installer is built for beos-m68k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto verdict = check_package_folder(c.package, c.platform);
    if (!c.fault) {
      EXPECT_TRUE(verdict) << verdict.error().message();
    } else {
      ASSERT_FALSE(verdict);
      EXPECT_EQ(verdict.error().kind, *c.fault);
      EXPECT_EQ(verdict.error().folder ? std::optional(verdict.error().folder->kind) : std::nullopt,
                c.folder);
      EXPECT_EQ(verdict.error().message(), c.error);
    }
  }
}

}  // namespace
}  // namespace zelq::release_kit
