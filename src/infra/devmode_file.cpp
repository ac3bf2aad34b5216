#include "infra/devmode_file.hpp"

#include <mutex>
#include <optional>

#include "domain/rfc3339.hpp"
#include "domain/text.hpp"
#include "infra/json.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/files.hpp"
#include "infra/os/paths.hpp"

namespace zelq::devmode_file {

namespace fs = std::filesystem;
using json::Json;

namespace {

// An install and a renewal of two televisions may finish together: each reads the file, changes
// its own entry and writes it all back, and without this one would drop the other's entry.
std::mutex g_change;

// A member that may be a string, null or missing; nullopt (outer) for anything else.
std::optional<std::optional<std::string>> optional_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::nullopt;
  return std::optional<std::string>{it->get<std::string>()};
}

std::optional<std::optional<std::string>> optional_time(const Json& object, const char* key) {
  auto text = optional_text(object, key);
  if (text && *text && !parse_rfc3339(**text)) return std::nullopt;
  return text;
}

std::optional<DevmodeRenewal> entry(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto renewed_at = optional_time(value, "renewed_at");
  auto failed_at = optional_time(value, "failed_at");
  auto failure = optional_text(value, "failure");
  if (!renewed_at || !failed_at || !failure) return std::nullopt;
  return DevmodeRenewal{*renewed_at, *failed_at, *failure};
}

// The file's entries that read as records; an empty object when the file does not.
Json entries(const fs::path& file) {
  Json out = Json::object();
  const auto text = files::read_utf8(file);
  if (!text) return out;
  const auto value = json::parse_unique(*text);
  if (!value || !value->is_object()) return out;
  for (const auto& [ip, record] : value->items())
    if (auto renewal = entry(record)) out[ip] = Json(*renewal);
  return out;
}

}  // namespace

fs::path location() {
  return paths::data_file().parent_path() / "devmode.json";
}

DevmodeRenewal load(const fs::path& file, std::string_view ip) {
  const Json known = entries(file);
  const auto it = known.find(std::string(trim_unicode(ip)));
  if (it == known.end()) return {};
  return entry(*it).value_or(DevmodeRenewal{});
}

std::expected<void, std::string> remember(const fs::path& file, std::string_view ip,
                                          const DevmodeExtension& outcome,
                                          std::chrono::sys_seconds at) {
  const std::string key(trim_unicode(ip));
  const std::string when = format_rfc3339(at);
  const std::lock_guard lock(g_change);
  Json known = entries(file);
  DevmodeRenewal renewal =
      known.contains(key) ? entry(known[key]).value_or(DevmodeRenewal{}) : DevmodeRenewal{};
  if (outcome) {
    renewal = DevmodeRenewal{when, std::nullopt, std::nullopt};
  } else {
    renewal.failed_at = when;
    renewal.failure = outcome.error();
  }
  known[key] = Json(renewal);
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  return files::replace_file(file, json::dump_pretty(known));
}

}  // namespace zelq::devmode_file
