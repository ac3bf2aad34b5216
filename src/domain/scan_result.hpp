// What the Samsung discovery found, as the page reads it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelq {

struct SamsungTv {
  std::string ip;  // as the tool reported it, not validated
  bool developer_mode = false;
  bool ready = false;

  bool operator==(const SamsungTv&) const = default;
};

struct ScanResult {
  std::string local_ip;  // the computer's own address; "" when the tool gave none
  std::vector<SamsungTv> tvs;
  bool blocked = false;  // the operating system blocked the search

  bool operator==(const ScanResult&) const = default;
};

inline void to_json(nlohmann::ordered_json& j, const SamsungTv& tv) {
  j = nlohmann::ordered_json{
      {"ip", tv.ip}, {"developerMode", tv.developer_mode}, {"ready", tv.ready}};
}

inline void to_json(nlohmann::ordered_json& j, const ScanResult& r) {
  nlohmann::ordered_json tvs = nlohmann::ordered_json::array();
  for (const SamsungTv& tv : r.tvs) tvs.push_back(tv);
  j = nlohmann::ordered_json{
      {"local_ip", r.local_ip}, {"tvs", std::move(tvs)}, {"blocked", r.blocked}};
}

}  // namespace zelq
