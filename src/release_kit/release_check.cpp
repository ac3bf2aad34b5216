#include "release_kit/release_check.hpp"

#include <algorithm>
#include <memory>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include "config/app_config.hpp"
#include "domain/text.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/http/http.hpp"
#include "infra/json.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/files.hpp"
#include "infra/release/update_document.hpp"
#include "infra/release/update_feed.hpp"
#include "release_kit/package_folder.hpp"
#include "release_kit/site_files.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

struct Fetched {
  enum class State { Ok, Absent, Failed } state;
  std::string body;  // the error when Failed
};

// Where the files of a release are read from.
class Site {
 public:
  virtual ~Site() = default;
  // The URL of one of the release host's own paths ("/webos/latest.json").
  virtual std::string url_of(std::string_view path) const = 0;
  // What `url` serves; a URL a document names (which may name another host) included.
  virtual Fetched fetch(const std::string& url, std::size_t cap) = 0;
  // How the report names `url`.
  virtual std::string label(const std::string& url) const = 0;
};

// A folder that is the whole site: every URL's path is looked up below it, whatever its host.
class FolderSite final : public Site {
 public:
  explicit FolderSite(fs::path root) : m_root(std::move(root)) {}

  std::string url_of(std::string_view path) const override {
    return "https://release-host" + std::string(path);
  }
  Fetched fetch(const std::string& url, std::size_t cap) override {
    auto file = path_below(m_root, url);
    if (!file) return {Fetched::State::Failed, file.error()};
    std::error_code ec;
    if (!fs::exists(*file, ec)) return {Fetched::State::Absent, {}};
    // As the installer stops a download there.
    if (const auto size = fs::file_size(*file, ec); !ec && size > cap)
      return {Fetched::State::Failed,
              "larger than the " + std::to_string(cap) + " bytes the installer downloads at most"};
    auto bytes = files::read_all(*file);
    if (!bytes) return {Fetched::State::Failed, bytes.error()};
    return {Fetched::State::Ok, std::move(*bytes)};
  }
  std::string label(const std::string& url) const override {
    auto file = path_below(m_root, url);
    return file ? file->lexically_relative(m_root).generic_string() : url;
  }

 private:
  fs::path m_root;
};

// A live host, over HTTPS as the installer reaches it.
class HostSite final : public Site {
 public:
  HostSite(std::string origin, std::string extra_ca_pem)
      : m_origin(std::move(origin)),
        m_client(m_pool.get_executor(), nullptr, http::Timeouts{}, std::move(extra_ca_pem)) {}
  ~HostSite() override { m_pool.join(); }

  std::string url_of(std::string_view path) const override { return m_origin + std::string(path); }
  Fetched fetch(const std::string& url, std::size_t cap) override {
    asio::io_context io;
    auto got = asio::co_spawn(io, m_client.get(url, cap), asio::use_future);
    io.run();
    auto body = got.get();
    if (body) return {Fetched::State::Ok, std::move(*body)};
    // curl's words for a 404 with CURLOPT_FAILONERROR: the file is not on the host.
    if (body.error().ends_with("returned error: 404")) return {Fetched::State::Absent, {}};
    return {Fetched::State::Failed, std::move(body.error())};
  }
  std::string label(const std::string& url) const override { return url; }

 private:
  std::string m_origin;
  asio::thread_pool m_pool{1};
  http::Client m_client;
};

// One line per file. Nearly all of it comes from the host (URLs and platform keys of the unsigned
// update document, versions, entry names, error texts), so control characters are escaped: a host
// must not be able to erase a line or move the cursor to write over "fail".
class Report {
 public:
  explicit Report(std::ostream& out) : m_out(out) {}
  void ok(const std::string& file, const std::string& what = {}) {
    line(file + ": ok" + (what.empty() ? "" : " (" + what + ")"));
  }
  void absent(const std::string& file) { line(file + ": absent (not checked)"); }
  void fail(const std::string& file, const std::string& why) {
    line(file + ": " + why);
    m_failed = true;
  }
  // A fetch that did not deliver; false then.
  bool delivered(const std::string& file, const Fetched& got) {
    if (got.state == Fetched::State::Ok) return true;
    fail(file, got.state == Fetched::State::Absent ? "Http: not found" : "Http: " + got.body);
    return false;
  }
  bool failed() const { return m_failed; }

 private:
  void line(const std::string& text) { m_out << escape_controls(text) << "\n"; }

  std::ostream& m_out;
  bool m_failed = false;
};

// One television feed; false when it is not there.
bool check_feed(Site& site, Report& report, const release::FeedLocation& feed,
                const std::string& feed_key) {
  const std::string url = site.url_of(feed.manifest_path);
  const std::string label = site.label(url);
  const Fetched manifest = site.fetch(url, http::document_cap);
  if (manifest.state == Fetched::State::Absent) {
    report.absent(label);
    return false;
  }
  if (!report.delivered(label, manifest)) return true;
  const Fetched signature = site.fetch(url + ".sig", http::document_cap);
  if (!report.delivered(site.label(url + ".sig"), signature)) return true;
  auto verified =
      release::parse_signed_for(manifest.body, lossy_utf8(signature.body), feed_key, feed.app_id);
  if (!verified) {
    report.fail(label, std::string(release::to_string(verified.error().kind)));
    return true;
  }
  report.ok(label, "version " + verified->version
                       + (verified->published ? ", published " + *verified->published : ""));
  const std::string package_label = site.label(verified->url);
  const Fetched package = site.fetch(verified->url, http::package_cap);
  if (!report.delivered(package_label, package)) return true;
  if (auto matches = release::verify_package(package.body, *verified); !matches) {
    report.fail(package_label, std::string(release::to_string(matches.error().kind)));
    return true;
  }
  report.ok(package_label, "sha256 " + crypto::hex_lower(crypto::sha256(package.body)));
  return true;
}

// The platforms a document offers packages for ("platforms"' keys; the flat form is read as
// this machine's installer reads it).
std::vector<std::string> offered_platforms(std::string_view text) {
  std::vector<std::string> out;
  const auto doc = json::parse_unique(text);
  if (doc && doc->is_object() && doc->contains("platforms") && (*doc)["platforms"].is_object()) {
    for (const auto& [key, value] : (*doc)["platforms"].items()) out.push_back(key);
  } else {
    out.emplace_back(release::platform_key());
  }
  return out;
}

bool known_platform(std::string_view key) {
  return std::ranges::any_of(release::update_platforms,
                             [&](const release::UpdatePlatform& p) { return p.key == key; });
}

// The installer's update document; false when it is not there.
bool check_update_document(Site& site, Report& report, const std::string& update_pub,
                           const std::optional<release::SemVer>& current,
                           const std::optional<std::string>& current_text) {
  const std::string url = site.url_of(config::updater_document_path);
  const std::string label = site.label(url);
  const Fetched document = site.fetch(url, http::document_cap);
  if (document.state == Fetched::State::Absent) {
    report.absent(label);
    return false;
  }
  if (!report.delivered(label, document)) return true;
  const std::vector<std::string> platforms = offered_platforms(document.body);
  if (platforms.empty()) {
    report.fail(label, "update document: offers no platform");
    return true;
  }
  // What the document says apart from its platforms is the same for each: checked once.
  auto first = release::parse_update_document(document.body, platforms.front());
  if (!first) {
    report.fail(label, first.error());
    return true;
  }
  if (current && !(first->version > *current)) {
    report.fail(label, "version " + first->version_text + " is not newer than " + *current_text
                           + ": installers of " + *current_text + " do not take it");
  } else {
    report.ok(label, "version " + first->version_text);
  }
  for (const std::string& platform : platforms) {
    if (!known_platform(platform)) {
      report.fail(label, "platforms." + platform + ": no installer is built for it");
      continue;
    }
    auto offer = release::parse_update_document(document.body, platform);
    if (!offer) {
      report.fail(label, offer.error());
      continue;
    }
    const std::string package_label = site.label(offer->url);
    const Fetched package = site.fetch(offer->url, release::installer_cap);
    if (!report.delivered(package_label, package)) continue;
    auto verified = release::verify_update_package(package.body, *offer, update_pub, platform);
    if (!verified) {
      report.fail(package_label, verified.error());
      continue;
    }
    if (auto folder = check_package_folder(package.body, platform); !folder) {
      report.fail(package_label, folder.error().message());
      continue;
    }
    report.ok(package_label, platform);
  }
  return true;
}

// Files a kit run that was interrupted left in the folder, which must not be published.
void check_leftovers(const fs::path& root, Report& report) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (files::is_unfinished_replacement(it->path().filename().string()))
      report.fail(it->path().lexically_relative(root).generic_string(),
                  "left by an interrupted run (remove it before publishing)");
  }
}

}  // namespace

std::expected<bool, KitFailure> check_release(const ReleaseCheck& check, std::ostream& out) {
  const auto feed_key = load_feed_pub(check.keys);
  if (!feed_key) return std::unexpected(feed_key.error());
  const auto update_pub = load_update_pub(check.keys);
  if (!update_pub) return std::unexpected(update_pub.error());
  std::optional<release::SemVer> current;
  if (check.current) {
    current = release::parse_semver(*check.current);
    if (!current) return refused(*check.current + ": not a semantic version");
  }

  std::unique_ptr<Site> site;
  const bool remote = check.target.starts_with("https://");
  if (remote) {
    std::string origin = check.target;
    while (origin.ends_with('/')) origin.pop_back();
    std::string ca;
    if (check.ca) {
      auto pem = files::read_all(*check.ca);
      if (!pem) return refused(check.ca->string() + ": " + pem.error());
      ca = std::move(*pem);
    }
    site = std::make_unique<HostSite>(std::move(origin), std::move(ca));
  } else {
    std::error_code ec;
    if (!fs::is_directory(check.target, ec))
      return refused(check.target + ": neither a folder nor an https:// address");
    site = std::make_unique<FolderSite>(check.target);
  }

  Report report(out);
  bool found = false;
  for (const auto& feed : {release::webos_feed, release::samsung_feed})
    found = check_feed(*site, report, feed, *feed_key) || found;
  found = check_update_document(*site, report, *update_pub, current, check.current) || found;
  if (!remote) check_leftovers(check.target, report);
  if (!found) report.fail(check.target, "nothing to check: no feed and no update document");
  return !report.failed();
}

}  // namespace zelq::release_kit
