// What both install commands answer on success.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zelq {

struct InstallOutcome {
  std::string version;  // the feed manifest's "version", or "incluida" for the shipped package
  std::string source;   // "server" or "bundled"

  bool operator==(const InstallOutcome&) const = default;
};

inline constexpr std::string_view bundled_version = "incluida";

inline void to_json(nlohmann::ordered_json& j, const InstallOutcome& o) {
  j = nlohmann::ordered_json{{"version", o.version}, {"source", o.source}};
}

}  // namespace zelq
