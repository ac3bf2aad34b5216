// The release feed against a real nginx over TLS on loopback.
#include <algorithm>

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "infra/release/update_feed.hpp"
#include "support/release_host.hpp"
#include "support/run_to_end.hpp"

namespace zelq::release {
namespace {

namespace asio = boost::asio;
using Kind = FeedError::Kind;

// The app id the webOS feed expects. It is the default for feed() and publish().
constexpr std::string_view webos_app = "com.zelq.iptvplayer";

// Each test gets its own nginx host and a client on a two-thread pool. fetch_latest and
// fetch_manifest_from run through run(), which blocks until the coroutine finishes.
class ReleaseFeedTest : public ::testing::Test {
 protected:
  test::ReleaseHost host;
  asio::thread_pool pool{2};
  // Short limits, so that a silent or crawling server fails the test quickly.
  http::Client client{pool.get_executor(), nullptr,
                      http::Timeouts{.connect = std::chrono::milliseconds(3000),
                                     .low_speed_bytes = 1024,
                                     .low_speed_time = std::chrono::seconds(2)}};
  // 300011 bytes, well over the 100000 cap used in ListenerHearsTheBodyAndItsEndOnce, so that
  // transfer overruns its cap part-way through.
  std::string package = std::string(300'000, 'k') + "package end";

  template <class T>
  T run(asio::awaitable<T> op) {
    return test::run_to_end(std::move(op));
  }

  // The verified manifest and the package as it was handed over piece by piece.
  struct LatestRelease {
    ReleaseManifest manifest;
    std::string package;
  };
  std::expected<LatestRelease, FeedError> fetch_latest(const http::Client& with,
                                                       const ReleaseFeed& from) {
    // Shared so that the sink's copy inside the fetch and this function append to and read the
    // same buffer.
    auto received = std::make_shared<std::string>();
    http::BodySink keep = [received](std::string_view piece) {
      received->append(piece);
      // Returning true lets the transfer continue after each piece.
      return true;
    };
    auto manifest = run(fetch_latest_from(with, from, std::move(keep)));
    // Errors pass through unchanged. On success the manifest comes with every piece the sink
    // received.
    if (!manifest) return std::unexpected(manifest.error());
    return LatestRelease{std::move(*manifest), *received};
  }

  // The signature is fetched from the same path with .sig appended, as the request lists below
  // show.
  ReleaseFeed feed(std::string_view dir, std::string_view app = webos_app) const {
    return feed_at(host.host(), std::string(dir) + "/latest.json", app);
  }
  ReleaseFeed feed_on_port(std::uint16_t port, std::string_view dir) const {
    return feed_at("127.0.0.1:" + std::to_string(port), std::string(dir) + "/latest.json",
                   webos_app);
  }

  std::string digest(std::string_view bytes) const {
    return crypto::hex_lower(crypto::sha256(bytes));
  }

  // A signed manifest in `dir` whose package is `package_path` (served unless empty).
  void publish(std::string_view dir, std::string_view package_path, std::string sha256 = {},
               std::string_view app = webos_app) {
    // An empty `sha256` means the digest of the current `package`. Callers pass their own to
    // publish a wrong one.
    if (sha256.empty()) sha256 = digest(package);
    host.put(package_path, package);
    host.put_signed(std::string(dir) + "/latest.json",
                    test::manifest_json("2.0.1", app, host.url(package_path), sha256));
  }
};

TEST_F(ReleaseFeedTest, GoodFeedGivesTheManifestAndTheExactBytes) {
  publish("/good", "/packages/zelq-2.0.1.ipk");
  auto latest = fetch_latest(client, feed("/good"));
  ASSERT_TRUE(latest) << latest.error().message;
  EXPECT_EQ(latest->manifest.version, "2.0.1");
  EXPECT_EQ(latest->manifest.notes, "n");
  EXPECT_EQ(latest->package, package);
  // The order is fixed: manifest, then signature, then package.
  EXPECT_EQ(host.requests(), (std::vector<std::string>{"/good/latest.json", "/good/latest.json.sig",
                                                       "/packages/zelq-2.0.1.ipk"}));
}

// What a download announces before its first piece is the final response's length, after a
// redirect too; nothing when that response comes without one.
TEST_F(ReleaseFeedTest, AnnouncedLengthIsTheFinalResponses) {
  host.put("/sized/pkg.ipk", package);
  host.put("/unsized/pkg.ipk", package);
  // Both paths start with /to-https/, which sends the request through a redirect before the
  // package is served. Only the sized one is expected to announce a length.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"/to-https/sized/pkg.ipk", package.size()}, {"/to-https/unsized/pkg.ipk", std::nullopt}};
  for (const auto& [path, expected] : cases) {
    std::vector<std::optional<std::size_t>> announced;
    http::ProgressListener listener;
    listener.on_start = [&](std::optional<std::size_t> length) { announced.push_back(length); };
    auto body = run(client.get(host.url(path), http::package_cap, listener));
    ASSERT_TRUE(body) << path << ": " << body.error();
    EXPECT_EQ(*body, package) << path;
    // on_start is called exactly once, with the final response's length or nullopt.
    EXPECT_EQ(announced, std::vector{expected}) << path;
  }
}

// The listener hears the body begin, every piece of it, and then its end once, whether the
// transfer succeeded or was cut short; a transfer whose body never began is not heard at all.
TEST_F(ReleaseFeedTest, ListenerHearsTheBodyAndItsEndOnce) {
  host.put("/sized/pkg.ipk", package);
  host.put("/unsized/pkg.ipk", package);
  struct Case {
    std::string path;
    std::size_t cap;
    bool succeeds;
    bool heard;
  };
  // 100000 is below the 300011-byte package. The body starts, pieces arrive, then the cap cuts it
  // short. The 500 response never starts a body.
  const Case cases[] = {
      {"/sized/pkg.ipk", http::package_cap, true, true},
      {"/unsized/pkg.ipk", 100'000, false, true},  // too large, found out half-way
      {"/status500/pkg.ipk", http::package_cap, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> heard;
    std::size_t received = 0;
    http::ProgressListener listener{
        .on_start = [&](std::optional<std::size_t>) { heard.push_back("start"); },
        .on_chunk =
            [&](std::size_t n) {
              received += n;
              // Runs of on_chunk collapse into one "chunk" entry, so the number of pieces does not
              // affect the comparison.
              if (heard.back() != "chunk") heard.push_back("chunk");
            },
        .on_end = [&] { heard.push_back("end"); }};
    auto body = run(client.get(host.url(c.path), c.cap, listener));
    EXPECT_EQ(body.has_value(), c.succeeds) << c.path;
    const std::vector<std::string> expected =
        c.heard ? std::vector<std::string>{"start", "chunk", "end"} : std::vector<std::string>{};
    EXPECT_EQ(heard, expected) << c.path;
    if (c.succeeds) {
      EXPECT_EQ(received, package.size()) << c.path;
    }
    // Even a cut-short transfer hands on no more than the cap.
    EXPECT_LE(received, c.cap) << c.path;
  }
}

TEST_F(ReleaseFeedTest, UpperCaseDigestAndRedirectsWithinHttpsAreFine) {
  std::string upper = digest(package);
  // The manifest digest is the same SHA-256 in upper-case hex, and it is accepted.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  host.put("/elsewhere/pkg.ipk", package);
  host.put_signed(
      "/upper/latest.json",
      test::manifest_json("3", webos_app, host.url("/to-https/elsewhere/pkg.ipk"), upper));
  auto latest = fetch_latest(client, feed("/upper"));
  ASSERT_TRUE(latest) << latest.error().message;
  EXPECT_EQ(latest->package, package);
}

TEST_F(ReleaseFeedTest, TransportFailuresAreHttpAndStopTheSequence) {
  publish("/good", "/packages/good.ipk");
  test::SilentServer silent;
  const test::ClosedPort closed;
  host.put("/no-sig/latest.json", "{}");
  host.put_signed(
      "/no-pkg/latest.json",
      test::manifest_json("1", webos_app, host.url("/packages/missing.ipk"), digest(package)));
  host.put_signed(
      "/pkg-500/latest.json",
      test::manifest_json("1", webos_app, host.url("/status500/p.ipk"), digest(package)));
  host.put_signed(
      "/pkg-to-http/latest.json",
      test::manifest_json("1", webos_app, host.url("/to-http/packages/good.ipk"), digest(package)));

  struct Case {
    std::string name;
    ReleaseFeed feed;
    // Connection-level failures never reach nginx, so their lists are empty. A failure at one step
    // means no request for the next.
    std::vector<std::string> requests;  // what the host saw, in order
    std::string message_part;
  };
  const Case cases[] = {
      {"refused", feed_on_port(closed.port(), "/good"), {}, "Couldn't connect"},
      {"untrusted certificate", feed_on_port(host.untrusted_port(), "/good"), {}, "certificate"},
      {"name mismatch", feed_on_port(host.mismatch_port(), "/good"), {}, "127.0.0.1"},
      {"silent server", feed_on_port(silent.port(), "/good"), {}, ""},
      {"manifest 404", feed("/absent"), {"/absent/latest.json"}, "404"},
      {"manifest 500", feed("/status500"), {"/status500/latest.json"}, "500"},
      {"manifest redirected to http", feed("/to-http/good"), {"/to-http/good/latest.json"}, "http"},
      {"signature 404", feed("/no-sig"), {"/no-sig/latest.json", "/no-sig/latest.json.sig"}, "404"},
      {"package 404",
       feed("/no-pkg"),
       {"/no-pkg/latest.json", "/no-pkg/latest.json.sig", "/packages/missing.ipk"},
       "404"},
      {"package 500",
       feed("/pkg-500"),
       {"/pkg-500/latest.json", "/pkg-500/latest.json.sig", "/status500/p.ipk"},
       "500"},
      {"package redirected to http",
       feed("/pkg-to-http"),
       {"/pkg-to-http/latest.json", "/pkg-to-http/latest.json.sig", "/to-http/packages/good.ipk"},
       "http"},
  };
  for (const Case& c : cases) {
    // Only the requests made by this case are compared.
    const auto before = host.requests().size();
    auto latest = fetch_latest(client, c.feed);
    ASSERT_FALSE(latest) << c.name;
    EXPECT_EQ(latest.error().kind, Kind::Http) << c.name;
    EXPECT_NE(latest.error().message.find(c.message_part), std::string::npos)
        << c.name << ": " << latest.error().message;
    const auto all = host.requests();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              c.requests)
        << c.name;
  }
}

TEST_F(ReleaseFeedTest, StalledAndEndlessBodiesAreHttp) {
  // A manifest that crawls in at 50 bytes a second.
  host.put("/slow/latest.json", std::string(2000, ' ') + "{}");
  auto slow = run(fetch_manifest_from(client, feed("/slow")));
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().kind, Kind::Http);

  // A "manifest" far beyond the document cap.
  host.put("/huge/latest.json", std::string(http::document_cap + 1, ' '));
  auto huge = run(fetch_manifest_from(client, feed("/huge")));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind, Kind::Http);
  // nginx logs a request the client left only when it notices, which may come after the client
  // has moved on: wait for the requests, and do not look at their order.
  EXPECT_TRUE(host.wait_for_request("/huge/latest.json"));
  const auto requests = host.requests();
  EXPECT_EQ(std::ranges::find(requests, "/huge/latest.json.sig"), requests.end())
      << "no signature request after it";

  // A package beyond the caller's cap.
  host.put("/big.bin", std::string(3 * 1024 * 1024, 'b'));
  auto capped = run(client.get(host.url("/big.bin"), 1024 * 1024));
  ASSERT_FALSE(capped);
  EXPECT_NE(capped.error().find("larger than"), std::string::npos) << capped.error();
}

// 4 KiB a second passes every per-second floor and would hold "Downloading" for a quarter of an
// hour; the overall deadline (here 2 s + 4 MiB at 1 MiB/s) ends it as a transport failure.
TEST_F(ReleaseFeedTest, ADrippingBodyEndsAtTheOverallDeadline) {
  // The overall deadline is grace plus size over min_average_rate: 2 s + 4 MiB / 1 MiB/s = 6 s,
  // the figure in the expected message.
  const http::Client strict{pool.get_executor(), nullptr,
                            http::Timeouts{.connect = std::chrono::milliseconds(3000),
                                           .low_speed_bytes = 1024,
                                           .low_speed_time = std::chrono::seconds(2),
                                           .grace = std::chrono::seconds(2),
                                           .min_average_rate = 1024 * 1024}};
  package = std::string(4 * 1024 * 1024, 'd');
  publish("/dripping", "/drip/zelq-2.0.1.ipk");
  const auto began = std::chrono::steady_clock::now();
  auto latest = fetch_latest(strict, feed("/dripping"));
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(latest);
  EXPECT_EQ(latest.error().kind, Kind::Http);
  EXPECT_NE(latest.error().message.find("took longer than 6 s"), std::string::npos)
      << latest.error().message;
  // Far below the quarter hour the dripping body would take, proving the deadline ends it.
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(ReleaseFeedTest, ContentFailuresHaveTheirVariant) {
  host.put("/pkg.ipk", package);
  const std::string good =
      test::manifest_json("1", webos_app, host.url("/pkg.ipk"), digest(package));
  const std::string sig = host.signature_hex(good);
  // An upper-case copy of the hex signature. With a trailing newline it is still accepted.
  std::string upper_sig = sig;
  for (char& c : upper_sig) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  auto put_raw = [&](std::string dir, std::string manifest, std::string signature) {
    host.put(dir + "/latest.json", manifest);
    host.put(dir + "/latest.json.sig", signature);
  };
  auto put_signed = [&](std::string dir, std::string manifest) {
    host.put_signed(dir + "/latest.json", manifest);
  };
  std::string changed = good;
  // Replacing the manifest's last byte keeps the length but breaks the signature.
  changed.back() = ' ';

  put_raw("/sig-upper-newline", good, upper_sig + "\n");
  put_raw("/bad-signature", good, host.signature_hex(good + "x") + "\n");
  put_raw("/changed-byte", changed, sig + "\n");
  // The signature lengths are varied: two hex digits removed, two appended, one removed to leave
  // an odd count, and a non-UTF-8 byte in place of the first two. Each of these is rejected as
  // BadSignature.
  put_raw("/sig-126", good, sig.substr(2));
  put_raw("/sig-130", good, sig + "00");
  put_raw("/sig-odd", good, sig.substr(1));
  put_raw("/sig-not-utf8", good, std::string("\xFF") + sig.substr(2));
  host.put_signed("/other-key/latest.json", good, test::ReleaseHost::Key::Other);
  put_signed("/wrong-app", test::manifest_json("1", "zelqIPTVpl.VADIZIVUZadado",
                                               host.url("/pkg.ipk"), digest(package)));
  put_signed("/http-url",
             test::manifest_json("1", webos_app, "http://127.0.0.1/pkg.ipk", digest(package)));
  put_signed("/upper-scheme",
             test::manifest_json("1", webos_app, "HTTPS://127.0.0.1/pkg.ipk", digest(package)));
  // The last manifest_json argument is extra JSON text. Empty leaves "notes" out, which is
  // accepted. A null "notes" or a repeated "version" is BadManifest, while an unknown "channel"
  // key is accepted.
  put_signed("/notes-absent",
             test::manifest_json("1", webos_app, host.url("/pkg.ipk"), digest(package), ""));
  put_signed("/notes-null", test::manifest_json("1", webos_app, host.url("/pkg.ipk"),
                                                digest(package), ", \"notes\": null"));
  put_signed("/extra-key", test::manifest_json("1", webos_app, host.url("/pkg.ipk"),
                                               digest(package), ", \"channel\": \"beta\""));
  put_signed("/duplicate-key", test::manifest_json("1", webos_app, host.url("/pkg.ipk"),
                                                   digest(package), ", \"version\": \"2\""));
  // A digest with a trailing space passes the manifest checks but fails as DigestMismatch against
  // the package.
  put_signed("/digest-space",
             test::manifest_json("1", webos_app, host.url("/pkg.ipk"), digest(package) + " "));
  put_signed("/digest-mismatch",
             test::manifest_json("1", webos_app, host.url("/pkg.ipk"), digest(package + "x")));

  struct Case {
    std::string dir;
    std::optional<Kind> expected;  // nullopt: accepted
  };
  const Case cases[] = {
      {"/sig-upper-newline", std::nullopt},
      {"/notes-absent", std::nullopt},
      {"/extra-key", std::nullopt},
      {"/bad-signature", Kind::BadSignature},
      {"/changed-byte", Kind::BadSignature},
      {"/sig-126", Kind::BadSignature},
      {"/sig-130", Kind::BadSignature},
      {"/sig-odd", Kind::BadSignature},
      {"/sig-not-utf8", Kind::BadSignature},
      {"/other-key", Kind::BadSignature},
      {"/wrong-app", Kind::WrongApp},
      {"/http-url", Kind::InsecureUrl},
      {"/upper-scheme", Kind::InsecureUrl},
      {"/notes-null", Kind::BadManifest},
      {"/duplicate-key", Kind::BadManifest},
      {"/digest-space", Kind::DigestMismatch},
      {"/digest-mismatch", Kind::DigestMismatch},
  };
  for (const Case& c : cases) {
    auto latest = fetch_latest(client, feed(c.dir));
    if (!c.expected) {
      EXPECT_TRUE(latest) << c.dir << ": " << (latest ? "" : to_string(latest.error().kind));
      continue;
    }
    ASSERT_FALSE(latest) << c.dir;
    EXPECT_EQ(to_string(latest.error().kind), to_string(*c.expected)) << c.dir;
    const auto requests = host.requests();
    // requests accumulate across cases, so the last request shows how far this case got. Only
    // DigestMismatch cases reach the package, because the digest is checked against downloaded
    // bytes.
    const bool package_fetched = requests.back() == "/pkg.ipk";
    EXPECT_EQ(package_fetched, *c.expected == Kind::DigestMismatch)
        << c.dir << ": the package is fetched only after the manifest is trusted";
  }
}

TEST_F(ReleaseFeedTest, SamsungManifestUnderTheWebosPathIsWrongApp) {
  publish("/samsung", "/s.wgt", {}, "zelqIPTVpl.VADIZIVUZadado");
  // The same signed manifest is accepted when the feed expects its own app id. Only the mismatch
  // against webos_app makes it WrongApp.
  EXPECT_TRUE(run(fetch_manifest_from(client, feed("/samsung", "zelqIPTVpl.VADIZIVUZadado"))));
  auto crossed = run(fetch_manifest_from(client, feed("/samsung", webos_app)));
  ASSERT_FALSE(crossed);
  EXPECT_EQ(crossed.error().kind, Kind::WrongApp);
}

}  // namespace
}  // namespace zelq::release
