#include "infra/tv_check/samsung_description.hpp"

#include <algorithm>

#include <boost/asio/ip/address_v4.hpp>

#include "infra/json.hpp"

namespace zelq::tv_check {

namespace {

// Dotted decimal and nothing else: the system's reader also takes "1" or "0x7f.1".
bool is_ipv4(const std::string& text) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789.") != text.npos)
    return false;
  boost::system::error_code ec;
  (void)boost::asio::ip::make_address_v4(text, ec);
  return !ec && std::ranges::count(text, '.') == 3;
}

}  // namespace

std::expected<DeveloperMode, std::string> read_developer_mode(std::string_view document) {
  if (document.size() > description_max_bytes)
    return std::unexpected(std::string("descripción demasiado larga"));
  auto value = json::parse_unique(document);
  // The reader's own text would repeat bytes of the document.
  if (!value) return std::unexpected(std::string("descripción ilegible (JSON no válido)"));
  if (!value->is_object()) return std::unexpected(std::string("descripción sin objeto"));
  const auto device = value->find("device");
  if (device == value->end() || !device->is_object())
    return std::unexpected(std::string("descripción sin \"device\""));
  const std::string* mode = json::string_member(*device, "developerMode");
  if (mode == nullptr) return std::unexpected(std::string("descripción sin \"developerMode\""));

  const std::string* ip = json::string_member(*device, "developerIP");
  // Only an address that a computer can have is kept, to be compared with this computer's.
  const bool usable = ip != nullptr && is_ipv4(*ip);
  DeveloperMode found{.on = *mode == "1", .developer_ip = usable ? *ip : std::string()};
  if (found.on && !usable)
    return std::unexpected(std::string("descripción sin \"developerIP\" válido"));
  return found;
}

}  // namespace zelq::tv_check
