// The answer of check_update: is there a newer television application than the one installed?
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelq {

struct UpdateInfo {
  bool online = false;                   // the brand's manifest arrived and passed every check
  std::optional<std::string> latest;     // the manifest's version when online
  std::optional<std::string> installed;  // the saved record's version, same brand only
  bool update_available = false;         // online and installed != latest
  std::string notes;                     // the manifest's notes when online

  bool operator==(const UpdateInfo&) const = default;
};

inline void to_json(nlohmann::ordered_json& j, const UpdateInfo& u) {
  auto opt = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  j = nlohmann::ordered_json{{"online", u.online},
                             {"latest", opt(u.latest)},
                             {"installed", opt(u.installed)},
                             {"update_available", u.update_available},
                             {"notes", u.notes}};
}

}  // namespace zelq
