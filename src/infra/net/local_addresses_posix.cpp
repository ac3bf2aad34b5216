/*
 * Lists the IPv4 addresses of interfaces that are up, using getifaddrs and converting each address
 * with inet_ntop; the list from getifaddrs is freed once the walk ends.
 */
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <system_error>

#include "infra/net/local_addresses.hpp"
#include "infra/process/child_process.hpp"

namespace zelq::net {

std::expected<std::vector<std::string>, std::string> local_ipv4_addresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return std::unexpected(os_error_text({errno, std::system_category()}));
  std::vector<std::string> found;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // Entries with no address or a non-IPv4 family, such as IPv6 or link-layer ones, are skipped.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
    // The linear search keeps the system's order; an address held by two interfaces appears once.
    if (std::ranges::find(found, std::string_view(text)) == found.end()) found.emplace_back(text);
  }
  freeifaddrs(list);
  return found;
}

}  // namespace zelq::net
