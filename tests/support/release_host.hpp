// A real HTTPS release host on loopback for tests: nginx with the build's test CA, a document
// root the test fills, releases made at test time by the release kit (zelq-release, and its
// signing code for documents a test writes by hand), and fault locations (500s, redirects, a
// slow body). One instance per test; stopped and removed on destruction.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace zelq::test {

// Where the build keeps its testbed keys and the testbed sources.
std::filesystem::path testbed_keys_dir();
std::filesystem::path testbed_source_dir();

class ReleaseHost {
 public:
  // `port` 0 picks a free one; the build's own release host is 127.0.0.1:47831.
  explicit ReleaseHost(std::uint16_t port = 0);
  ~ReleaseHost();
  ReleaseHost(const ReleaseHost&) = delete;
  ReleaseHost& operator=(const ReleaseHost&) = delete;

  std::uint16_t port() const { return m_port; }
  std::uint16_t untrusted_port() const { return m_untrusted_port; }  // self-signed certificate
  std::uint16_t mismatch_port() const { return m_mismatch_port; }    // certificate for other.test
  std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::string url(std::string_view path) const { return "https://" + host() + std::string(path); }

  void put(std::string_view path, std::string_view bytes) const;
  // A file of `size` zero bytes that takes no room on disk (sparse).
  void put_sparse(std::string_view path, std::uintmax_t size) const;

  // The document root: the site a release kit writes with --out.
  std::filesystem::path root() const { return m_dir.path() / "root"; }

  enum class Key { Feed, Other };
  // 128 hex digits of the release kit's Ed25519 signature over `bytes`.
  std::string signature_hex(std::string_view bytes, Key key = Key::Feed) const;
  // `path` and `path`.sig (lower-case hex and a line break).
  void put_signed(std::string_view path, std::string_view manifest, Key key = Key::Feed) const;

  struct FeedOptions {
    std::optional<std::string> notes = std::nullopt;
    std::optional<std::string> published = std::nullopt;  // RFC 3339; the kit's "now" if not given
    Key key = Key::Feed;  // Other: a stranger's keys, made by `zelq-release keygen`
  };
  // A television release of `brand` ("webos" or "samsung") made by `zelq-release feed` with the
  // build's keys: `package` at `package_path`, and /<brand>/latest.json naming it, signed.
  // Replaces what was there.
  void publish_feed(std::string_view brand, std::string_view version, std::string_view package,
                    std::string_view package_path, const FeedOptions& options) const;
  void publish_feed(std::string_view brand, std::string_view version, std::string_view package,
                    std::string_view package_path) const {
    publish_feed(brand, version, package, package_path, FeedOptions{});
  }

  // The request URIs the host has served (or refused), in order.
  std::vector<std::string> requests() const;
  // Whether `uri` is among them within `limit`. nginx logs a request a client gave up on only
  // when it notices the connection closed, which may come after the client has moved on.
  bool wait_for_request(std::string_view uri,
                        std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  // Starts nginx on the ports chosen; false when one of them was taken meanwhile.
  bool start();
  std::filesystem::path keys(Key key) const;

  TempDir m_dir;
  std::uint16_t m_port = 0, m_untrusted_port = 0, m_mismatch_port = 0;
  int m_pid = -1;
};

// A manifest document; `extra` is inserted verbatim before the closing brace.
std::string manifest_json(std::string_view version, std::string_view app_id, std::string_view url,
                          std::string_view sha256, std::string_view extra = ", \"notes\": \"n\"");

// A TCP port that accepts connections and never says anything.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  std::uint16_t port() const { return m_port; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// A loopback port that refuses every connection: bound and never listening, so that nothing
// else can listen on it while this lives.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  std::uint16_t port() const { return m_port; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// The release kit (zelq-release) run with `args`: its standard output; throws when it fails.
std::string run_release_kit(const std::vector<std::string>& args);

// The port of the build's own release host (ZELQ_RELEASE_HOST, a loopback address in testbed
// builds).
std::uint16_t configured_release_port();

// A loopback port that was free a moment ago; anyone may take it since. ClosedPort is what a
// test needs for a port that refuses connections.
std::uint16_t free_port();

}  // namespace zelq::test
