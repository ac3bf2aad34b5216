// What each system adds to a transfer: its own trust store, and the proxy its user chose.
#pragma once

#include <optional>

#include "infra/http/system_proxy.hpp"

namespace zelq::http {

// CURLOPT_SSL_OPTIONS: on Windows the system's certificate store (libcurl with OpenSSL has no
// roots of its own there); elsewhere libcurl's own bundle is the system's.
long system_tls_options();

// The user's system-wide proxy when no proxy variable (https_proxy, all_proxy) is set, which
// libcurl reads by itself; none on systems without such a setting.
std::optional<ProxyChoice> system_proxy();

}  // namespace zelq::http
