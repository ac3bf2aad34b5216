// How far a package download is, as the page sees it in `download-progress` events.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zelq {

struct DownloadCount {
  std::size_t received = 0;
  std::optional<std::size_t> total;  // the length the host announced; none when it sent none

  bool operator==(const DownloadCount&) const = default;
};

// Sent while an install downloads its package, beside `install-progress`.
inline constexpr std::string_view download_progress_event = "download-progress";

inline void to_json(nlohmann::ordered_json& j, const DownloadCount& c) {
  j = nlohmann::ordered_json{{"received", c.received}, {"total", nullptr}};
  if (c.total) j["total"] = *c.total;
}

}  // namespace zelq
