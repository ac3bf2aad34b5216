#include "app/updater/update_document.hpp"

#include <regex>

#include "infra/json.hpp"

namespace zelq::app::updater {
namespace {

using Result = std::expected<UpdateOffer, std::string>;

Result failure(std::string text) {
  return std::unexpected("update document: " + std::move(text));
}

bool rfc3339(const std::string& text) {
  static const std::regex date_time(
      R"(\d{4}-\d{2}-\d{2}[Tt ]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2}))");
  return std::regex_match(text, date_time);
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
  offer.version_text = version->substr(version->find_first_not_of('v'));

  if (d.contains("notes")) {
    const std::string* notes = json::string_member(d, "notes");
    if (notes == nullptr) return failure("notes is not text");
    offer.notes = *notes;
  }
  if (d.contains("pub_date")) {
    const std::string* date = json::string_member(d, "pub_date");
    if (date == nullptr || !rfc3339(*date)) return failure("pub_date is not an RFC 3339 date-time");
  }

  const json::Json* source = &d;
  if (d.contains("platforms")) {
    const json::Json& platforms = d["platforms"];
    if (!platforms.is_object()) return failure("platforms is not an object");
    const auto it = platforms.find(std::string(platform));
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
