/*
 * Runs nginx as a per-test HTTPS release host inside a TempDir. The constructor makes certificates
 * once with make-certs.sh, then start fills nginx.conf from the testbed template with the folder,
 * keys and three ports, spawns nginx and waits for its pid file. If a bind loses a race, it
 * retries with newly chosen ports. Tests write files below root directly or through the release
 * kit, sign manifests with the build's Ed25519 code, and read back served requests from
 * access.log.
 */
#include "support/release_host.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "config/build_settings.hpp"
#include "domain/tv_apps.hpp"
#include "infra/crypto/crypto.hpp"
#include "release_kit/ed25519_key.hpp"
#include "support/child.hpp"

extern char** environ;

namespace zelq::test {
namespace fs = std::filesystem;

fs::path testbed_keys_dir() {
  return ZELQ_TESTBED_KEYS_DIR;
}
fs::path testbed_source_dir() {
  return ZELQ_TESTBED_SOURCE_DIR;
}

namespace {

// Searching resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again and the loop ends.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A socket bound to a port of loopback that the system chose, told in `port`.
int bind_loopback(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Port 0 in the zeroed address lets the kernel choose; getsockname reads back which one, in
  // network byte order, hence ntohs.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

void must(const ChildResult& r, std::string_view what) {
  if (r.exit_code != 0) throw std::runtime_error(std::string(what) + " failed: " + r.err);
}

}  // namespace

std::string run_release_kit(const std::vector<std::string>& args) {
  const auto r = run_child(ZELQ_RELEASE_EXE, args, "");
  if (r.exit_code != 0)
    throw std::runtime_error("zelq-release " + args.front() + " failed: " + r.err);
  return r.out;
}

std::uint16_t configured_release_port() {
  const std::string_view host = config::release_host;
  return static_cast<std::uint16_t>(std::stoi(std::string(host.substr(host.rfind(':') + 1))));
}

std::uint16_t free_port() {
  // Closing releases the port at once, so the number returned is only a hint.
  std::uint16_t port = 0;
  ::close(bind_loopback(port));
  return port;
}

ReleaseHost::ReleaseHost(std::uint16_t port) {
  const fs::path dir = m_dir.path();
  fs::create_directories(dir / "root");
  fs::create_directories(dir / "tmp");
  // Certificates are made once per host; the retry loop below only rewrites the configuration and
  // restarts nginx.
  must(run_child("/bin/bash",
                 {(testbed_source_dir() / "release-host/make-certs.sh").string(), dir.string(),
                  testbed_keys_dir().string()},
                 ""),
       "make-certs.sh");
  // A port found free may be taken by someone else before nginx binds it: then nginx gives up,
  // and it starts again on other ports.
  for (int attempt = 1;; ++attempt) {
    // A port passed by the caller is kept on every attempt and only the chosen ones change, so if
    // the caller's port is taken, all five attempts fail on it.
    m_port = port != 0 ? port : free_port();
    m_untrusted_port = free_port();
    m_mismatch_port = free_port();
    if (start()) return;
    if (attempt == 5) throw std::runtime_error("nginx: " + read_file(m_dir / "error.log"));
  }
}

bool ReleaseHost::start() {
  const fs::path dir = m_dir.path();
  std::ifstream in(testbed_source_dir() / "release-host/nginx.conf.in");
  std::stringstream conf;
  conf << in.rdbuf();
  std::string text = conf.str();
  replace_all(text, "@DIR@", dir.string());
  replace_all(text, "@ROOT@", (dir / "root").string());
  replace_all(text, "@KEYS@", testbed_keys_dir().string());
  replace_all(text, "@PORT@", std::to_string(m_port));
  replace_all(text, "@UNTRUSTED_PORT@", std::to_string(m_untrusted_port));
  replace_all(text, "@MISMATCH_PORT@", std::to_string(m_mismatch_port));
  write_file(dir / "nginx.conf", text);
  // Files from an earlier failed attempt are removed so that the wait below sees only this nginx's
  // pid file and log.
  fs::remove(dir / "nginx.pid");
  fs::remove(dir / "error.log");

  const std::string conf_path = (dir / "nginx.conf").string();
  const std::string prefix = dir.string() + "/";
  const char* argv[] = {"/usr/sbin/nginx", "-p", prefix.c_str(), "-c",
                        conf_path.c_str(), "-e", "stderr",       nullptr};
  if (::posix_spawn(&m_pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    throw std::runtime_error("cannot start nginx");
  // nginx writes its pid file once it has bound every port, and exits when it cannot bind one
  // (after a few tries of its own).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(dir / "nginx.pid")) {
    int status = 0;
    // WNOHANG reaps an nginx that has already exited without blocking on one that is still
    // starting.
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // Cleared so that the destructor does not signal a pid already reaped.
      m_pid = -1;
      const std::string log = read_file(dir / "error.log");
      // Only a bind clash returns false, which gets another try with fresh ports; any other exit
      // is an error.
      if (log.find("Address already in use") != std::string::npos) return false;
      throw std::runtime_error("nginx exited: " + log);
    }
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("nginx did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

ReleaseHost::~ReleaseHost() {
  // SIGTERM followed by a blocking wait, so no nginx outlives its host object.
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void ReleaseHost::put(std::string_view path, std::string_view bytes) const {
  // relative_path drops the leading slash: "/webos/latest.json" lands at root/webos/latest.json,
  // where an absolute path would have replaced root altogether.
  write_file(m_dir.path() / "root" / fs::path(path).relative_path(), bytes);
}

void ReleaseHost::put_sparse(std::string_view path, std::uintmax_t size) const {
  const fs::path file = m_dir.path() / "root" / fs::path(path).relative_path();
  write_file(file, "");
  // Growing an empty file with resize_file fills it with zeros, which the filesystem may keep as a
  // hole.
  fs::resize_file(file, size);
}

std::string ReleaseHost::signature_hex(std::string_view bytes, Key key) const {
  // Feed signs with the testbed's feed.key; Other reads other-feed.key from this host's folder.
  const fs::path key_file =
      key == Key::Feed ? testbed_keys_dir() / "feed.key" : m_dir.path() / "other-feed.key";
  const auto signer = release_kit::Ed25519Key::from_pem(read_file(key_file));
  if (!signer) throw std::runtime_error(key_file.string() + ": " + signer.error().detail);
  return crypto::hex_lower(signer->sign(bytes));
}

void ReleaseHost::put_signed(std::string_view path, std::string_view manifest, Key key) const {
  put(path, manifest);
  put(std::string(path) + ".sig", signature_hex(manifest, key) + "\n");
}

fs::path ReleaseHost::keys(Key key) const {
  if (key == Key::Feed) return testbed_keys_dir();
  const fs::path other = m_dir.path() / "other-keys";
  // A stranger's key set is made by the release kit on first use and reused after that.
  if (!fs::exists(other)) run_release_kit({"keygen", other.string()});
  return other;
}

void ReleaseHost::publish_feed(std::string_view brand, std::string_view version,
                               std::string_view package, std::string_view package_path,
                               const FeedOptions& options) const {
  const fs::path file = m_dir.path() / "package-to-publish";
  // The package goes to a file because the kit takes it by path; any earlier one is removed first.
  fs::remove(file);
  write_file(file, package);
  // Any brand other than "samsung" gets the webOS app id.
  const std::string_view app = brand == "samsung" ? samsung_app_id : webos_app_id;
  std::vector<std::string> args = {"feed",
                                   "--keys",
                                   keys(options.key).string(),
                                   "--brand",
                                   std::string(brand),
                                   "--package",
                                   file.string(),
                                   "--url",
                                   url(package_path),
                                   "--version",
                                   std::string(version),
                                   "--app-id",
                                   std::string(app),
                                   "--out",
                                   root().string(),
                                   "--force"};
  // The optional flags are passed only when set, so the kit's own defaults apply otherwise.
  if (options.published) args.insert(args.end(), {"--published", *options.published});
  if (options.notes) args.insert(args.end(), {"--notes", *options.notes});
  run_release_kit(args);
}

std::vector<std::string> ReleaseHost::requests() const {
  // One entry per access.log line; wait_for_request compares whole lines with the URI.
  return lines_of(read_file(m_dir.path() / "access.log"));
}

bool ReleaseHost::wait_for_request(std::string_view uri, std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::vector<std::string> seen = requests();
    // The log is checked before the deadline, so even a zero limit looks once.
    if (std::ranges::find(seen, uri) != seen.end()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string manifest_json(std::string_view version, std::string_view app_id, std::string_view url,
                          std::string_view sha256, std::string_view extra) {
  // Values go in unescaped, so they must hold no quotes or backslashes; `extra` follows sha256
  // directly, e.g. the default adds a notes field.
  return "{\n  \"version\": \"" + std::string(version) + "\",\n  \"appId\": \""
         + std::string(app_id) + "\",\n  \"url\": \"" + std::string(url) + "\",\n  \"sha256\": \""
         + std::string(sha256) + "\"" + std::string(extra) + "\n}\n";
}

// A TCP port that is bound but not listening answers connections with a reset, which a client sees
// as refused.
ClosedPort::ClosedPort() {
  m_fd = bind_loopback(m_port);  // and never listen()
}

ClosedPort::~ClosedPort() {
  ::close(m_fd);
}

SilentServer::SilentServer() {
  m_fd = bind_loopback(m_port);
  ::listen(m_fd, 16);  // the kernel completes connections; nobody ever reads them
}

SilentServer::~SilentServer() {
  ::close(m_fd);
}

}  // namespace zelq::test
