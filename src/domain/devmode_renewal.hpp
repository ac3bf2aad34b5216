// LG's Developer Mode session: the television removes apps installed in Developer Mode when the
// session ends, so every LG install renews it and the page may renew it on its own. This is what
// the program remembers of one television's renewals, and how it tells the page.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelq {

// How one renewal went: done, or the tool's text (masked and cut as a failure detail is).
using DevmodeExtension = std::expected<void, std::string>;

// What is known of one television. Times are RFC 3339 in UTC, to the second.
struct DevmodeRenewal {
  std::optional<std::string> renewed_at;  // the last renewal the television accepted
  std::optional<std::string> failed_at;   // the last one it refused, until a later success
  std::optional<std::string> failure;     // and what the tool said then

  bool operator==(const DevmodeRenewal&) const = default;
};

// The record with its keys in file and wire order; absent values are null.
inline void to_json(nlohmann::ordered_json& j, const DevmodeRenewal& r) {
  auto opt = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  j = nlohmann::ordered_json{{"renewed_at", opt(r.renewed_at)},
                             {"failed_at", opt(r.failed_at)},
                             {"failure", opt(r.failure)}};
}

// Sent once during an LG install, when the television has answered the renewal:
// {"renewed":true,"at":TIME} or {"renewed":false,"detail":TEXT}.
inline constexpr std::string_view devmode_renewal_event = "devmode-renewal";

}  // namespace zelq
