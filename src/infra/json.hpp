// The one strict JSON reader of the program, and the two writers (compact for the page, pretty
// for files). The reader rejects trailing text and invalid UTF-8, and reports every object that
// holds a key twice, so that each caller applies its own rule to duplicates.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelq::json {

using Json = nlohmann::ordered_json;

struct Document {
  Json value;  // where a key repeats, the last occurrence is kept
  // JSON Pointers ("" for the top level, "/tvs/0" ...) of the objects that hold a key twice.
  std::vector<std::string> objects_with_duplicate_keys;
};

// Arrays and objects may nest this deep and no deeper: every document the program reads is flat,
// and a deeper one is refused before a tree is built.
inline constexpr std::size_t max_depth = 32;

// One JSON value, white space around it allowed, nested at most `max_depth` levels. The failure
// is the reader's own description.
std::expected<Document, std::string> parse(std::string_view text);

// As `parse`, but a key given twice anywhere makes the document invalid.
std::expected<Json, std::string> parse_unique(std::string_view text);

// The member `key` of `value` when `value` is an object and the member a string; else nullptr.
const std::string* string_member(const Json& value, std::string_view key);

// Compact text, UTF-8 kept as is; never throws (invalid UTF-8 becomes U+FFFD).
std::string dump_compact(const Json& value);

// Two-space indentation, ": " after keys, no line break at the end; never throws.
std::string dump_pretty(const Json& value);

}  // namespace zelq::json
