/*
 * Decides which URLs may load in the window and which open in the system browser, by comparing
 * prefixes and hosts with configured values.
 */
#include "app/navigation_policy.hpp"

#include <algorithm>
#include <string>

#include "config/app_config.hpp"
#include "domain/text.hpp"

namespace zelq::app {

bool is_own_page(std::string_view url) {
  // A character other than '/' right after the origin, as in the origin followed by ".other/", is
  // refused; so is the bare origin with nothing after it.
  return url.starts_with(config::page_origin) && url.size() > config::page_origin.size()
         && url[config::page_origin.size()] == '/';
}

bool may_navigate(std::string_view url) {
  return is_own_page(url) || url == "about:blank";
}

bool opens_in_browser(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (!url.starts_with(scheme)) return false;
  const std::string_view rest = url.substr(scheme.size());
  // The host is everything before the first '/', '?' or '#', lowercased. Credentials or a port
  // stay inside it, so such a host matches no listed entry.
  const std::string host = ascii_lower(rest.substr(0, rest.find_first_of("/?#")));
  return std::ranges::find(config::external_link_hosts, host) != config::external_link_hosts.end();
}

}  // namespace zelq::app
