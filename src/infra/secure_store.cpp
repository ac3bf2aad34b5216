/*
 * Reads and writes the saved-television record as a JSON file. load reads the whole file, refuses
 * text that is not UTF-8, and parses it strictly. Any problem gives the empty record. save creates
 * missing parent folders, then writes serialize's bytes over the file in place with stdio, and
 * reports a failure as the operating system's error text.
 */
#include "infra/secure_store.hpp"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "domain/text.hpp"
#include "infra/json.hpp"

namespace zelq::secure_store {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unopenable file ends here. The caller then falls back to the empty record.
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Only a lost stream sets bad(). Reaching the end of a short file does not.
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

// A member that may be a string, null or missing; anything else makes the record invalid.
std::optional<std::optional<std::string>> optional_text(const json::Json& object, const char* key) {
  const auto it = object.find(key);
  // The outer optional marks the record invalid. The inner one is the value, and a missing key or
  // null both give "no value".
  if (it == object.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return std::nullopt;
  return std::optional<std::string>{it->get<std::string>()};
}

std::optional<SavedTv> parse(std::string_view text) {
  auto value = json::parse_unique(text);
  if (!value || !value->is_object()) return std::nullopt;
  const std::string* ip = json::string_member(*value, "ip");
  // "ip" is the one required member and must be a string.
  if (ip == nullptr) return std::nullopt;
  auto version = optional_text(*value, "installed_version");
  auto brand = optional_text(*value, "brand");
  if (!version || !brand) return std::nullopt;
  return SavedTv{.ip = *ip, .installed_version = *version, .brand = *brand};
}

}  // namespace

SavedTv load(const fs::path& file) {
  const auto text = read_whole(file);
  // The UTF-8 check comes before parsing, so invalid bytes never reach the JSON reader.
  if (!text || !is_valid_utf8(*text)) return {};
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
  // stdio rather than a stream: its failures carry the operating system's error.
#ifdef _WIN32
  std::FILE* out = ::_wfopen(file.c_str(), L"wb");
#else
  std::FILE* out = std::fopen(file.c_str(), "wb");
#endif
  if (out == nullptr) return std::unexpected(std::generic_category().message(errno));
  const std::string bytes = serialize(tv);
  // errno is kept right after fwrite, because fclose may change it.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const int write_errno = errno;
  // A failed write reports fwrite's error. A write that succeeded but whose fclose failed reports
  // fclose's error.
  if (std::fclose(out) != 0 || !written)
    return std::unexpected(std::generic_category().message(written ? errno : write_errno));
  return {};
}

}  // namespace zelq::secure_store
