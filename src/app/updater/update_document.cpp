/*
 * Turns the JSON update document into an UpdateOffer and names this build's package. The version
 * comes from "version", or from "name" when that is not found, and must be semantic. Notes and
 * pub_date are optional but must be well formed when present. url and signature come from the
 * platform's entry when a "platforms" object exists, otherwise from the top level, and the url
 * must be https. platform_key and package_file_name are fixed at compile time from the target's OS
 * and architecture.
 */
#include "app/updater/update_document.hpp"

#include "config/app_config.hpp"
#include "infra/json.hpp"

namespace zelq::app::updater {
namespace {

using Result = std::expected<UpdateOffer, std::string>;

Result failure(std::string text) {
  return std::unexpected("update document: " + std::move(text));
}

// YYYY-MM-DD, "T", "t" or a space, hh:mm:ss, an optional fraction, then "Z", "z" or +hh:mm/-hh:mm.
// Checked in one pass: the document comes from the network and std::regex recurses per character.
bool rfc3339(std::string_view text) {
  std::size_t at = 0;
  // Each call consumes exactly n characters and moves `at` past them. On a non-digit it stops with
  // `at` partway through, which does no harm because any false ends the whole check.
  auto digits = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++at)
      if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    return true;
  };
  auto one_of = [&](std::string_view chars) {
    if (at >= text.size() || chars.find(text[at]) == std::string_view::npos) return false;
    ++at;
    return true;
  };
  if (!(digits(4) && one_of("-") && digits(2) && one_of("-") && digits(2) && one_of("Tt ")
        && digits(2) && one_of(":") && digits(2) && one_of(":") && digits(2)))
    return false;
  // A fraction, once its dot is seen, needs at least one digit and may take any number of them.
  if (one_of(".")) {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start) return false;
  }
  // Nothing may follow a Z; otherwise the offset must be a sign, two digits, a colon, two digits
  // and then the end of the text.
  if (one_of("Zz")) return at == text.size();
  return one_of("+-") && digits(2) && one_of(":") && digits(2) && at == text.size();
}

}  // namespace

std::string_view platform_key() {
#if defined(__APPLE__) && defined(__aarch64__)
  return "darwin-aarch64";
#elif defined(__APPLE__)
  return "darwin-x86_64";
#elif defined(_WIN32)
  return "windows-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

std::string package_file_name(std::string_view version) {
#if defined(__APPLE__)
  constexpr std::string_view suffix = ".app.tar.gz";
#elif defined(_WIN32)
  constexpr std::string_view suffix = "-setup.exe";
#else
  constexpr std::string_view suffix = ".tar.gz";
#endif
  // For version 0.3.0 on 64-bit x86 Linux, this appends "-0.3.0-linux-x86_64.tar.gz" to the
  // package name.
  return std::string(config::package_name) + "-" + std::string(version) + "-"
         + std::string(platform_key()) + std::string(suffix);
}

Result parse_update_document(std::string_view text, std::string_view platform) {
  auto doc = json::parse_unique(text);
  if (!doc) return failure(doc.error());
  if (!doc->is_object()) return failure("not an object");
  const json::Json& d = *doc;

  const std::string* version = json::string_member(d, "version");
  if (version == nullptr) version = json::string_member(d, "name");
  if (version == nullptr) return failure("no version");
  UpdateOffer offer;
  const auto parsed = parse_semver(*version);
  if (!parsed) return failure("not a semantic version: " + *version);
  offer.version = *parsed;
  // Leading 'v' characters are dropped from the kept text, so "v1.2.3" is stored as "1.2.3", while
  // offer.version holds the parsed value.
  offer.version_text = version->substr(version->find_first_not_of('v'));

  if (d.contains("notes")) {
    const std::string* notes = json::string_member(d, "notes");
    if (notes == nullptr) return failure("notes is not text");
    offer.notes = *notes;
  }
  // pub_date is only validated; it is not stored in the offer.
  if (d.contains("pub_date")) {
    const std::string* date = json::string_member(d, "pub_date");
    if (date == nullptr || !rfc3339(*date)) return failure("pub_date is not an RFC 3339 date-time");
  }

  const json::Json* source = &d;
  if (d.contains("platforms")) {
    const json::Json& platforms = d["platforms"];
    if (!platforms.is_object()) return failure("platforms is not an object");
    const auto it = platforms.find(std::string(platform));
    // Once a platforms object is present, a missing entry for this platform is a failure; the
    // top-level url is not used as a fallback.
    if (it == platforms.end()) return failure("no update for " + std::string(platform));
    source = &*it;
  }
  const std::string* url = json::string_member(*source, "url");
  const std::string* signature = json::string_member(*source, "signature");
  if (url == nullptr || signature == nullptr) return failure("url and signature are required");
  // An update is code we will run: it comes over HTTPS or not at all.
  if (!url->starts_with("https://")) return failure("the update URL is not https");
  offer.url = *url;
  offer.signature = *signature;
  return offer;
}

}  // namespace zelq::app::updater
