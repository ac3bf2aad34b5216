// The one television the installer remembers: the last one it installed on successfully.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelq {

struct SavedTv {
  std::string ip;  // empty: nothing is saved
  std::optional<std::string> installed_version;
  std::optional<std::string> brand;  // "lg" or "samsung"; absent reads as "lg"

  bool operator==(const SavedTv&) const = default;
};

// The record with its keys in file and wire order; absent values are null.
inline void to_json(nlohmann::ordered_json& j, const SavedTv& tv) {
  auto opt = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  j = nlohmann::ordered_json{
      {"ip", tv.ip}, {"installed_version", opt(tv.installed_version)}, {"brand", opt(tv.brand)}};
}

}  // namespace zelq
