// The description a Samsung Tizen television gives at http://TV:8001/api/v2/: what it says of its
// developer mode. Outside input: read by the strict JSON reader, and only the two fields used.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zelq::tv_check {

// A real description is about 1.5 KiB.
inline constexpr std::size_t description_max_bytes = 32 * 1024;

struct DeveloperMode {
  bool on = false;           // "developerMode": "1"
  std::string developer_ip;  // "developerIP" as given ("0.0.0.0" on a TV where it is off)

  bool operator==(const DeveloperMode&) const = default;
};

// The description's "device" object must hold "developerMode" as a string ("1" on, anything else
// off) and, when it is on, "developerIP" as a dotted-decimal IPv4 address. A key given twice is
// refused (which value the TV meant is unknown). The failure says what is wrong.
std::expected<DeveloperMode, std::string> read_developer_mode(std::string_view document);

}  // namespace zelq::tv_check
