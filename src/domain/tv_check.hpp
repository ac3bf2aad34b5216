// What "check the TV" found: one finding per check, in a fixed order per brand, as the page reads
// them (`check_tv`).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelq {

enum class CheckStatus { Passed, Failed, Unknown };

constexpr std::string_view to_string(CheckStatus status) {
  switch (status) {
    case CheckStatus::Passed:
      return "passed";
    case CheckStatus::Failed:
      return "failed";
    case CheckStatus::Unknown:
      break;
  }
  return "unknown";
}

struct CheckFinding {
  std::string id;  // "tv_reachable", "developer_mode", ...
  CheckStatus status;
  std::string detail;  // short and technical, for support rather than for the viewer
  nlohmann::ordered_json data = nullptr;  // null: the finding has none

  bool operator==(const CheckFinding&) const = default;
};

struct TvCheckReport {
  std::string brand;  // "lg" or "samsung"
  std::string ip;
  std::vector<CheckFinding> checks;

  bool operator==(const TvCheckReport&) const = default;
};

inline void to_json(nlohmann::ordered_json& j, const CheckFinding& f) {
  j = nlohmann::ordered_json{
      {"id", f.id}, {"status", std::string(to_string(f.status))}, {"detail", f.detail}};
  if (!f.data.is_null()) j["data"] = f.data;
}

inline void to_json(nlohmann::ordered_json& j, const TvCheckReport& r) {
  j = nlohmann::ordered_json{{"brand", r.brand}, {"ip", r.ip}, {"checks", r.checks}};
}

}  // namespace zelq
