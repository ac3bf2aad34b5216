#include "infra/http/system_proxy.hpp"

#include <algorithm>
#include <vector>

namespace zelq::http {
namespace {

// The entries of a list separated by ';', ',' or white space, without empty ones.
std::vector<std::string_view> entries(std::string_view list) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t end = list.find_first_of("; ,\t\r\n", at);
    const std::string_view entry = list.substr(at, end - at);
    if (!entry.empty()) out.push_back(entry);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

}  // namespace

std::optional<ProxyChoice> https_proxy_from(std::string_view servers, std::string_view bypass) {
  std::optional<std::string_view> for_https;
  std::optional<std::string_view> for_all;
  for (const std::string_view entry : entries(servers)) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!for_all) for_all = entry;
    } else if (equals_ignoring_case(entry.substr(0, equals), "https") && !for_https) {
      for_https = entry.substr(equals + 1);
    }
  }
  const std::optional<std::string_view> server = for_https ? for_https : for_all;
  if (!server || server->empty()) return std::nullopt;

  ProxyChoice choice;
  // Windows' proxies for HTTPS are HTTP proxies reached with CONNECT, named without a scheme.
  choice.proxy = server->find("://") == std::string_view::npos ? "http://" + std::string(*server)
                                                               : std::string(*server);
  for (std::string_view host : entries(bypass)) {
    // "<local>" (names without a dot) and "<-loopback>" have no counterpart in curl; the release
    // host is always a full name.
    if (host.starts_with('<')) continue;
    // curl matches a name and every name below it: "*.example.com" is ".example.com".
    if (host.starts_with("*.")) host.remove_prefix(1);
    if (!choice.no_proxy.empty()) choice.no_proxy += ',';
    choice.no_proxy += host;
  }
  return choice;
}

}  // namespace zelq::http
