/*
 * Builds the installer's own update release. It checks the version, the URL base and each package
 * file, signs every package with the update key, and writes the packages, their signatures and the
 * JSON update document into the site folder. It then reads all of it back and verifies it.
 * packages_of accepts the packages in platform order. make_update_release turns them into one
 * SiteFile list with the document last. verify_written runs only after write_site_files has
 * succeeded, and it checks the written copies rather than the sources.
 */
#include "release_kit/update_release.hpp"

#include <algorithm>
#include <chrono>

#include "config/app_config.hpp"
#include "domain/rfc3339.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/os/files.hpp"
#include "infra/release/update_document.hpp"
#include "release_kit/package_folder.hpp"
#include "release_kit/site_files.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;

namespace {

// A package accepted by packages_of. It holds the file it is read from, its file name, and the
// platform key its name maps to. The file name is used for its file on the site, its URL and the
// name it is signed under.
struct Package {
  fs::path source;
  std::string name;
  std::string_view platform;
};

// Gives one indented line per platform in update_platforms, each holding the package name that
// platform needs for this version. The result is appended to the error for an unrecognised name.
std::string expected_names(std::string_view version) {
  std::string out;
  for (const release::UpdatePlatform& p : release::update_platforms)
    out += "\n  " + release::package_file_name(version, p.key);
  return out;
}

// Stops at the first package that is missing, is not named as a platform's package of r.version,
// repeats a platform already taken, cannot be read, or fails check_package_folder.
std::expected<std::vector<Package>, std::string> packages_of(const UpdateRelease& r) {
  if (r.packages.empty()) return std::unexpected(std::string("no package given"));
  std::vector<Package> out;
  std::error_code ec;
  for (const fs::path& file : r.packages) {
    if (!fs::is_regular_file(file, ec)) return std::unexpected(file.string() + ": no such file");
    const std::string name = file.filename().string();
    const auto platform = release::platform_of_package(name, r.version);
    if (!platform)
      return std::unexpected(name + ": not the name of a package of " + r.version
                             + "; installers look for exactly one of:" + expected_names(r.version));
    // A linear search over the packages accepted so far, matched on the platform key.
    if (std::ranges::any_of(out, [&](const Package& p) { return p.platform == *platform; }))
      return std::unexpected(name + ": a second package for " + std::string(*platform));
    // Signed and published, a package the installer would not take as its folder would reach
    // every installer and be refused by each.
    const auto bytes = files::read_all(file);
    if (!bytes) return std::unexpected(file.string() + ": " + bytes.error());
    if (auto folder = check_package_folder(*bytes, *platform); !folder)
      return std::unexpected(file.string() + ": " + folder.error().message());
    out.push_back({file, name, *platform});
  }
  // The document lists the platforms in one order whatever the order of the command line.
  std::ranges::sort(out, {}, [](const Package& p) {
    return std::ranges::find(release::update_platforms, p.platform, &release::UpdatePlatform::key)
           - release::update_platforms.begin();
  });
  return out;
}

// Each platform's entry of the written document, read back and checked as its installer checks
// the update it downloads.
std::expected<void, std::string> verify_written(const UpdateRelease& r, const fs::path& document,
                                                const std::vector<Package>& packages,
                                                const fs::path& folder) {
  // The document is read once. Each platform's entry is parsed from that same text and checked
  // against the package bytes as written under `folder`.
  const auto pub = load_update_pub(r.keys);
  if (!pub) return std::unexpected(pub.error().detail);
  const auto text = files::read_all(document);
  if (!text) return std::unexpected(document.string() + ": " + text.error());
  for (const Package& p : packages) {
    auto offer = release::parse_update_document(*text, p.platform);
    if (!offer) return std::unexpected(document.string() + ": " + offer.error());
    const auto bytes = files::read_all(folder / p.name);
    if (!bytes) return std::unexpected((folder / p.name).string() + ": " + bytes.error());
    // These are the written copies, not p.source, so a bad copy fails here even though the source
    // was good.
    auto verified = release::verify_update_package(*bytes, *offer, *pub, p.platform);
    if (!verified) return std::unexpected(p.name + ": " + verified.error());
  }
  return {};
}

}  // namespace

std::expected<UpdateMade, KitFailure> make_update_release(const UpdateRelease& r,
                                                          const PassphraseSource& passphrase,
                                                          const Warn& warn) {
  // The refusal suggests the version without its prefix: "v0.3.1" is refused with "0.3.1".
  if (r.version.starts_with('v'))
    return refused("write the version without a leading v: " + r.version.substr(1));
  if (!release::parse_semver(r.version))
    return refused(r.version + ": not a semantic version (such as 0.3.1)");
  std::string base = r.url_base;
  while (base.ends_with('/')) base.pop_back();
  if (!base.starts_with("https://") || base.size() == 8
      || base.find_first_of("?#") != std::string::npos)
    return refused(r.url_base + ": the URL base must be https://HOST[:PORT][/PATH]");
  auto packages = packages_of(r);
  if (!packages) return refused(packages.error());

  auto key = load_update_key(r.keys, passphrase, warn);
  if (!key) return std::unexpected(key.error());

  const std::string document_path(config::updater_document_path);  // /webos/installer/latest.json
  // folder_path keeps its trailing '/' and serves both as the URL path prefix and as the folder on
  // disk.
  const std::string folder_path = document_path.substr(0, document_path.rfind('/') + 1);
  // relative_path drops the leading '/'. Joining an absolute path with operator/ would replace
  // r.out rather than go below it.
  const fs::path folder = r.out / fs::path(folder_path).relative_path();
  // One instant is used both for every signature and for pub_date.
  const auto now = std::chrono::system_clock::now();

  json::Json platforms = json::Json::object();
  std::vector<SiteFile> files;
  UpdateMade made{r.out / fs::path(document_path).relative_path(), {}};
  for (const Package& p : *packages) {
    const auto bytes = files::read_all(p.source);
    if (!bytes) return refused(p.source.string() + ": " + bytes.error());
    // The raw signature becomes the .minisig file, and its base64 form goes into the document.
    const std::string signature = key->sign(*bytes, p.name, now);
    platforms[std::string(p.platform)] = {{"url", base + folder_path + p.name},
                                          {"signature", crypto::base64_encode(signature)}};
    // The package is copied from its source path; its signature is written from its bytes.
    files.push_back({folder / p.name, p.source});
    files.push_back({folder / (p.name + ".minisig"), signature});
    made.platforms.emplace_back(p.platform);
  }
  json::Json document = json::Json::object();
  document["version"] = r.version;
  if (r.notes) document["notes"] = *r.notes;
  // Flooring to whole seconds keeps fractions out of pub_date.
  document["pub_date"] = format_rfc3339(std::chrono::floor<std::chrono::seconds>(now));
  document["platforms"] = std::move(platforms);
  // The document last: it offers only packages that are already there.
  files.push_back({made.document, json::dump_pretty(document) + "\n"});

  // Exists is checked for every file before any is written, so a refusal here leaves the site
  // folder unchanged.
  auto written = write_site_files(files, r.force);
  if (!written) return std::unexpected(written.error());
  // A failed verification removes nothing here, so the written files stay in place.
  auto verified = verify_written(r, made.document, *packages, folder);
  if (!verified)
    return std::unexpected(
        KitFailure{KitFault::NotVerified, "what was written does not verify: " + verified.error()});
  return made;
}

}  // namespace zelq::release_kit
