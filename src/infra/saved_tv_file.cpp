#include "infra/saved_tv_file.hpp"

#include <optional>

#include "infra/json.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/files.hpp"

namespace zelq::saved_tv_file {

namespace fs = std::filesystem;

namespace {

// A member that may be a string, null or missing; anything else makes the record invalid.
std::optional<std::optional<std::string>> optional_text(const json::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::nullopt;
  return std::optional<std::string>{it->get<std::string>()};
}

std::optional<SavedTv> parse(std::string_view text) {
  auto value = json::parse_unique(text);
  if (!value || !value->is_object()) return std::nullopt;
  const std::string* ip = json::string_member(*value, "ip");
  if (ip == nullptr) return std::nullopt;
  auto version = optional_text(*value, "installed_version");
  auto brand = optional_text(*value, "brand");
  if (!version || !brand) return std::nullopt;
  return SavedTv{.ip = *ip, .installed_version = *version, .brand = *brand};
}

}  // namespace

SavedTv load(const fs::path& file) {
  const auto text = files::read_utf8(file);
  if (!text) return {};
  return parse(*text).value_or(SavedTv{});
}

std::string serialize(const SavedTv& tv) {
  return json::dump_pretty(json::Json(tv));
}

std::expected<void, std::string> save(const fs::path& file, const SavedTv& tv) {
  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) return std::unexpected(ec.message());
  }
  // Replaced whole and synced: a write cut short (a crash, a power cut) would otherwise lose the
  // television remembered before as well as this one.
  return files::replace_file(file, serialize(tv));
}

}  // namespace zelq::saved_tv_file
