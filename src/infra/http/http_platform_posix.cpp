// Linux and macOS: libcurl's compiled-in bundle is the system's store (Debian's
// /etc/ssl/certs/ca-certificates.crt), and proxies are the environment's variables, which libcurl
// reads by itself.
#include "infra/http/http_platform.hpp"

namespace zelq::http {

long system_tls_options() {
  return 0;
}

std::optional<ProxyChoice> system_proxy() {
  return std::nullopt;
}

}  // namespace zelq::http
