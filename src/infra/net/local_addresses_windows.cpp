/*
 * Lists the IPv4 unicast addresses of adapters whose operational status is up.
 * GetAdaptersAddresses fills a byte buffer whose size the call itself reports; the code then walks
 * each adapter's unicast list and keeps each address text once, in the order found.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h.
#include <algorithm>
#include <cstdint>
#include <iphlpapi.h>
#include <system_error>
#include <vector>

#include "infra/net/local_addresses.hpp"
#include "infra/process/child_process.hpp"

namespace zelq::net {

std::expected<std::vector<std::string>, std::string> local_ipv4_addresses() {
  // Anycast, multicast, DNS-server and friendly-name data are not needed, which keeps the returned
  // list smaller.
  constexpr ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER
                          | GAA_FLAG_SKIP_FRIENDLY_NAME;
  // The list may grow between the call that sizes it and the one that fills it: a few tries.
  ULONG size = 16 * 1024;
  std::vector<std::uint8_t> buffer;
  ULONG status = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    // On ERROR_BUFFER_OVERFLOW the call writes the size it needs into `size`, and the next try
    // resizes to it; after four overflows the status is returned as an error text.
    status = GetAdaptersAddresses(AF_INET, flags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  // No adapters at all is an empty list, not a failure.
  if (status == ERROR_NO_DATA) return std::vector<std::string>{};
  if (status != NO_ERROR)
    return std::unexpected(os_error_text({static_cast<int>(status), std::system_category()}));

  std::vector<std::string> found;
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
       adapter != nullptr; adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const SOCKADDR* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
      if (inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) == nullptr) continue;
      if (std::ranges::find(found, std::string_view(text)) == found.end()) found.emplace_back(text);
    }
  }
  return found;
}

}  // namespace zelq::net
