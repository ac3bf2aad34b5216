// Windows: libcurl is built with OpenSSL and no bundle of its own, so the roots are the Windows
// store's; the proxy is the user's own setting (Settings > Network > Proxy), as WinHTTP reads it.
#include <cstdlib>
#include <string>
#include <windows.h>
#include <winhttp.h>

#include <curl/curl.h>

#include "infra/http/http_platform.hpp"
#include "infra/os/wide_text_windows.hpp"

namespace zelq::http {
namespace {

bool variable_set(const char* name) {
  const char* value = std::getenv(name);  // Windows' names ignore letter case
  return value != nullptr && *value != '\0';
}

// Takes a text WinHTTP allocated, and frees it.
std::string take(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = narrow(text);
  ::GlobalFree(text);
  return utf8;
}

}  // namespace

long system_tls_options() {
  return CURLSSLOPT_NATIVE_CA;
}

std::optional<ProxyChoice> system_proxy() {
  if (variable_set("https_proxy") || variable_set("all_proxy")) return std::nullopt;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (!::WinHttpGetIEProxyConfigForCurrentUser(&config)) return std::nullopt;
  // Automatic set-up (WPAD, a PAC script) is not followed: it needs a script engine, and falls
  // back to a direct connection, as here.
  take(config.lpszAutoConfigUrl);
  const std::string servers = take(config.lpszProxy);
  const std::string bypass = take(config.lpszProxyBypass);
  return https_proxy_from(servers, bypass);
}

}  // namespace zelq::http
