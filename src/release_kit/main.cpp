// zelq-release: the maker's side of a release. It makes the keys, writes and signs the television
// feeds and the installer's own update, and checks a release (a folder or a live host) exactly as
// the installer will, with the installer's own verification code.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "infra/http/http.hpp"
#include "infra/release/feed_freshness.hpp"
#include "release_kit/command_line.hpp"
#include "release_kit/feed_release.hpp"
#include "release_kit/key_dir.hpp"
#include "release_kit/key_files.hpp"
#include "release_kit/release_check.hpp"
#include "release_kit/secret_text.hpp"
#include "release_kit/update_release.hpp"

namespace zelq::release_kit {
namespace {

// The help of `feed` says it in words.
static_assert(release::published_ahead_limit == std::chrono::minutes(5));

// Exit statuses: 1 when a subcommand ran and failed (or check found something that does not hold),
// 2 when the command line itself was wrong; main also returns 1 on an escaping exception.
constexpr int failed = 1;
constexpr int usage_error = 2;

// One entry of the command table: the name as typed, the full help whose first line doubles as its
// summary in usage, the options Arguments::parse accepts for it, and the function run calls once
// parsing succeeds.
struct Subcommand {
  std::string_view name;
  std::string_view help;
  std::vector<OptionSpec> options;
  int (*run)(const Arguments&);
};

// The Warn handed to the feed and update builders: messages that do not stop the run go to
// standard error with a warning mark.
void warn(std::string_view text) {
  std::cerr << "zelq-release: warning: " << text << "\n";
}

// Every failure message goes to standard error under the program's name and yields status 1, so a
// run function can simply return fail(...).
int fail(std::string_view text) {
  std::cerr << "zelq-release: " << text << "\n";
  return failed;
}

// A failure of the kit, with how to give a passphrase when one was wanted.
int fail(const KitFailure& failure) {
  // Only NoPassphrase gets the hint, since adding --passphrase-fd is what answers it; every other
  // kind prints its detail as is.
  if (failure.kind == KitFault::NoPassphrase)
    return fail(failure.detail
                + " (--passphrase-fd N reads it from file descriptor N; 0 is standard input)");
  return fail(failure.detail);
}

// The passphrase given on --passphrase-fd, when one is. It stays in its SecretText, wiped when
// that goes; the keys' readers take views of it.
std::expected<std::optional<SecretText>, std::string> passphrase_from(const Arguments& args) {
  // Without the option there is no passphrase, which is a valid result rather than an error: keys
  // are then written unencrypted or read without asking.
  const auto fd = args.value("passphrase-fd");
  if (!fd) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(fd->c_str(), &end, 10);
  // strtol leaves end at the first character it did not use, so a non-terminator rejects "3x", and
  // the empty check catches "" where strtol reads nothing; "0" gives standard input, while "-1"
  // and "2000000" are refused.
  if (fd->empty() || *end != '\0' || n < 0 || n > 1'000'000)
    return std::unexpected("--passphrase-fd takes a file descriptor number, not \"" + *fd + "\"");
  auto passphrase = read_passphrase(static_cast<int>(n));
  if (!passphrase) return std::unexpected("--passphrase-fd " + *fd + ": " + passphrase.error());
  // An empty first line, such as a bare line feed on standard input, is refused rather than used
  // as a zero-length passphrase.
  if (passphrase->empty()) return std::unexpected(std::string("the passphrase is empty"));
  return std::optional<SecretText>(std::move(*passphrase));
}

// Asks for the passphrase `given` holds, if any.
PassphraseSource source_of(const std::optional<SecretText>& given) {
  // The lambda holds a reference to `given`, so that optional must outlive every call of the
  // returned source; each caller keeps it as a local across the call that uses the source.
  return [&given]() -> std::optional<std::string_view> {
    if (!given) return std::nullopt;
    return given->view();
  };
}

int keygen(const Arguments& args) {
  // Exactly one operand, the folder; any other count fails with status 1 rather than being treated
  // as a usage error.
  if (args.operands().size() != 1) return fail("keygen takes one folder (see --help)");
  const KeyDir keys{args.operands()[0]};
  auto passphrase = passphrase_from(args);
  if (!passphrase) return fail(passphrase.error());
  // make_keys takes only a view, so the SecretText stays owned by `passphrase` here and is wiped
  // when that goes out of scope.
  const std::optional<std::string_view> text =
      *passphrase ? std::optional((*passphrase)->view()) : std::nullopt;
  auto made = make_keys(keys, text);
  if (!made) return fail(made.error());
  // The settings are read back from the public files just written; if that fails, the keys remain
  // made but the status is 1.
  auto settings = build_settings(keys);
  if (!settings) return fail(settings.error());
  const std::string how = *passphrase ? "encrypted" : "not encrypted";
  std::cerr << "zelq-release: made " << keys.dir.string() << ": feed.key (" << how
            << "), feed.pub, update.key (" << how
            << "), update.pub. Keep the .key files secret. A build that trusts these keys:\n";
  // Only the build settings go to standard output, so a shell can capture them while the notice
  // about the files goes to standard error.
  std::cout << *settings << "\n";
  return 0;
}

int feed(const Arguments& args) {
  if (!args.operands().empty()) return fail("feed takes no operand: " + args.operands()[0]);
  // notes and published pass through as optionals; the dereferenced values rely on
  // Arguments::parse having refused a command line without them.
  const FeedRelease release{
      .keys = {*args.value("keys")},
      .brand = *args.value("brand"),
      .package = *args.value("package"),
      .url = *args.value("url"),
      .version = *args.value("version"),
      .app_id = *args.value("app-id"),
      .notes = args.value("notes"),
      .published = args.value("published"),
      .out = *args.value("out"),
      .force = args.flag("force"),
  };
  // A bad --passphrase-fd is reported before anything of the release is read or written.
  auto given = passphrase_from(args);
  if (!given) return fail(given.error());
  auto made = make_feed_release(release, source_of(*given), warn);
  if (!made) return fail(made.error());
  // The publication time printed is the one the result reports, which is "now" when --published
  // was not given.
  std::cout << "wrote " << made->manifest.string() << " and its signature (published "
            << made->published << ") and " << made->package.string()
            << "; read back and verified with feed.pub\n";
  return 0;
}

int update(const Arguments& args) {
  // Every operand is a package file; their names, not options, decide which platforms the update
  // offers.
  const UpdateRelease release{
      .keys = {*args.value("keys")},
      .version = *args.value("version"),
      .notes = args.value("notes"),
      .url_base = *args.value("url-base"),
      .out = *args.value("out"),
      .packages = {args.operands().begin(), args.operands().end()},
      .force = args.flag("force"),
  };
  auto given = passphrase_from(args);
  if (!given) return fail(given.error());
  auto made = make_update_release(release, source_of(*given), warn);
  if (!made) return fail(made.error());
  std::cout << "wrote " << made->document.string() << " offering " << release.version << " for";
  for (const std::string& platform : made->platforms) std::cout << " " << platform;
  std::cout << "; read back and verified with update.pub\n";
  return 0;
}

int check(const Arguments& args) {
  if (args.operands().size() != 1) return fail("check takes one folder or https:// address");
  const ReleaseCheck request{
      .keys = {*args.value("keys")},
      .current = args.value("current"),
      .target = args.operands()[0],
      .ca = args.value("ca"),
  };
  // Two ways to say no: an error when the check could not be carried out at all (printed through
  // fail), and false when it ran but something did not hold, which exits 1 with no further
  // message.
  auto held = check_release(request, std::cout);
  if (!held) return fail(held.error());
  return *held ? 0 : failed;
}

const std::vector<Subcommand>& subcommands() {
  // Built once on first call; each help's first line is also the summary usage prints, so every
  // help must open with its synopsis.
  static const std::vector<Subcommand> all = {
      {"keygen",
       "zelq-release keygen DIR [--passphrase-fd N]\n"
       "\n"
       "Makes DIR (an existing one must be empty) with a new key pair of each kind:\n"
       "  feed.key, feed.pub      Ed25519: signs the television feeds (feed.pub: 64 hex digits)\n"
       "  update.key, update.pub  minisign: signs the installer's updates (minisign's formats:\n"
       "                          minisign -S -s update.key and minisign -V -p update.pub use "
       "them)\n"
       "and prints the build settings of an installer that trusts them:\n"
       "  -DZELQ_FEED_VERIFY_KEY=... -DZELQ_UPDATER_PUBKEY=...\n"
       "The .key files are readable by you alone; no secret is ever printed.\n"
       "\n"
       "  --passphrase-fd N  encrypt both .key files with the passphrase read from file\n"
       "                     descriptor N (its first line; 0 is standard input): update.key as\n"
       "                     minisign does, feed.key as openssl pkcs8 -topk8 -scrypt does. "
       "Without\n"
       "                     it neither is encrypted (update.key as minisign -G -W makes it).\n",
       {{"passphrase-fd"}},
       keygen},
      {"feed",
       "zelq-release feed --keys DIR --brand webos|samsung --package FILE --url URL\n"
       "                  --version TEXT --app-id ID [--notes TEXT] [--published TIME]\n"
       "                  --out ROOT [--passphrase-fd N] [--force]\n"
       "\n"
       "Publishes a television package into ROOT, the whole site: the package at URL's path\n"
       "below ROOT, ROOT/<brand>/latest.json naming it (its SHA-256 computed here) and\n"
       "latest.json.sig, the Ed25519 signature of the manifest's exact bytes. Then reads it all\n"
       "back and verifies it with feed.pub as the installer does.\n"
       "\n"
       "  --keys DIR         the folder keygen made\n"
       "  --brand            webos (LG) or samsung\n"
       "  --package FILE     the .ipk or .wgt\n"
       "  --url URL          where installers download it: https:// and a plain path\n"
       "  --version TEXT     the version installers report and remember\n"
       "  --app-id ID        com.zelq.iptvplayer (webos) or zelqIPTVpl.VADIZIVUZadado (samsung)\n"
       "  --notes TEXT       release notes\n"
       "  --published TIME   the manifest's signed publication time (RFC 3339); now by default,\n"
       "                     and never more than 5 minutes ahead of this machine's clock.\n"
       "                     Installers refuse a manifest older than one they have accepted.\n"
       "  --out ROOT         the site's folder\n"
       "  --passphrase-fd N  feed.key's passphrase, read from file descriptor N (0: standard "
       "input)\n"
       "  --force            replace files that exist already\n",
       {{"keys", true, true},
        {"brand", true, true},
        {"package", true, true},
        {"url", true, true},
        {"version", true, true},
        {"app-id", true, true},
        {"notes"},
        {"published"},
        {"out", true, true},
        {"passphrase-fd"},
        {"force", false}},
       feed},
      {"update",
       "zelq-release update --keys DIR --version V [--notes TEXT] --url-base URL --out ROOT\n"
       "                    [--passphrase-fd N] [--force] PACKAGE...\n"
       "\n"
       "Publishes an update of the installer itself into ROOT/webos/installer/: each PACKAGE,\n"
       "its minisign signature (PACKAGE.minisig, signed under its own file name) and latest.json,\n"
       "the document that offers them, one entry per platform with its URL\n"
       "(URL-BASE/webos/installer/<file>) and signature. Then reads it all back and verifies each\n"
       "platform's entry with update.pub as that platform's installer does.\n"
       "Each PACKAGE must be named for exactly version V and one platform:\n"
       "  zelq-tv-install-V-linux-x86_64.tar.gz        zelq-tv-install-V-darwin-x86_64.app.tar.gz\n"
       "  zelq-tv-install-V-linux-aarch64.tar.gz       "
       "zelq-tv-install-V-darwin-aarch64.app.tar.gz\n"
       "  zelq-tv-install-V-windows-x86_64-setup.exe\n"
       "\n"
       "  --keys DIR         the folder keygen made\n"
       "  --version V        a semantic version (0.3.1), without a leading v\n"
       "  --notes TEXT       release notes\n"
       "  --url-base URL     https://HOST[:PORT] of the release host\n"
       "  --out ROOT         the site's folder\n"
       "  --passphrase-fd N  update.key's passphrase, read from file descriptor N (0: standard "
       "input)\n"
       "  --force            replace files that exist already\n",
       {{"keys", true, true},
        {"version", true, true},
        {"notes"},
        {"url-base", true, true},
        {"out", true, true},
        {"passphrase-fd"},
        {"force", false}},
       update},
      {"check",
       "zelq-release check --keys DIR [--current VERSION] [--ca FILE] ROOT|https://HOST[:PORT]\n"
       "\n"
       "Checks a release as the installer will: each television feed that is there (its signature\n"
       "with feed.pub, the manifest, the package it names and its digest) and the installer's\n"
       "update document (each platform's package, its signature with update.pub and the name it\n"
       "was signed under). ROOT is a folder holding the whole site (each URL's path is looked up\n"
       "below it); https://HOST is the live host. One line per file: ok, absent, or the\n"
       "installer's own words for what it refuses. Exit status 0 when everything holds, 1 if not.\n"
       "\n"
       "  --keys DIR         the folder with feed.pub and update.pub (no secret key is read)\n"
       "  --current VERSION  the update must be newer than this installer version\n"
       "  --ca FILE          trust this PEM certificate besides the system's (a test host)\n",
       {{"keys", true, true}, {"current"}, {"ca"}},
       check},
  };
  return all;
}

void usage(std::ostream& out) {
  out << "zelq-release: makes, signs and checks the files the installer trusts.\n\n";
  // Only the text up to the first line feed is printed; for feed that is just the first of its
  // three synopsis lines.
  for (const Subcommand& c : subcommands())
    out << "  " << c.help.substr(0, c.help.find('\n')) << "\n";
  out << "\nzelq-release SUBCOMMAND --help says more.\n";
}

int run(std::span<const std::string> args) {
  // No arguments at all is a usage error, with the summary on standard error and status 2; an
  // explicit --help or -h succeeds, with the summary on standard output.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    usage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? usage_error : 0;
  }
  // Subcommands are matched by exact name against the table, so there are no abbreviations.
  const auto command = std::ranges::find(subcommands(), args[0], &Subcommand::name);
  if (command == subcommands().end()) {
    std::cerr << "zelq-release: no subcommand \"" << args[0] << "\"\n";
    usage(std::cerr);
    return usage_error;
  }
  const auto rest = args.subspan(1);
  // --help or -h anywhere after the subcommand wins over parsing, so help still works when
  // required options are missing or other arguments are malformed.
  if (std::ranges::find(rest, "--help") != rest.end()
      || std::ranges::find(rest, "-h") != rest.end()) {
    std::cout << command->help;
    return 0;
  }
  // Parse errors name the subcommand and point to its help, with status 2 just like an unknown
  // subcommand.
  auto parsed = Arguments::parse(rest, command->options);
  if (!parsed) {
    std::cerr << "zelq-release " << command->name << ": " << parsed.error() << "\n"
              << "(zelq-release " << command->name << " --help says how)\n";
    return usage_error;
  }
  return command->run(*parsed);
}

}  // namespace
}  // namespace zelq::release_kit

int main(int argc, char** argv) {
  // The HTTP layer is set up once before any subcommand runs, since check may reach a live host.
  zelq::http::global_init();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Any std::exception escaping a subcommand becomes a one-line message and status 1 instead of
  // terminating the program.
  try {
    return zelq::release_kit::run(args);
  } catch (const std::exception& e) {
    std::cerr << "zelq-release: " << e.what() << "\n";
    return 1;
  }
}
