// The proxy a user chose for the whole system, as Windows keeps it (its per-user Internet
// settings), put in libcurl's terms. Offices and schools set it there and nowhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelq::http {

struct ProxyChoice {
  std::string proxy;     // "http://host:port", for CURLOPT_PROXY
  std::string no_proxy;  // host names reached directly, comma-separated, for CURLOPT_NOPROXY
};

// The proxy for HTTPS from the settings' two texts: `servers` is "host:port" for every scheme or
// "scheme=host:port" entries separated by ';' (the "https" entry wins over one for every scheme;
// one only for "http" or "socks" does not serve HTTPS, as on Windows itself), `bypass` the hosts
// reached directly, separated by ';' ("*.example.com", "<local>"). None when no server serves
// HTTPS.
std::optional<ProxyChoice> https_proxy_from(std::string_view servers, std::string_view bypass);

}  // namespace zelq::http
