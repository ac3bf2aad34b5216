#include "infra/http/system_proxy.hpp"

#include <ostream>

#include <gtest/gtest.h>

namespace zelq::http {
namespace {

struct ProxyCase {
  const char* servers;
  const char* bypass;
  const char* proxy;  // nullptr: no proxy for HTTPS
  const char* no_proxy;
};

// Names each case in test listings by its settings, not by its bytes.
void PrintTo(const ProxyCase& c, std::ostream* out) {
  *out << '"' << (c.servers ? c.servers : "(none)") << "\" bypass \""
       << (c.bypass ? c.bypass : "(none)") << '"';
}

class HttpsProxyFrom : public testing::TestWithParam<ProxyCase> {};

TEST_P(HttpsProxyFrom, TakesTheServerForHttpsAndTheBypassList) {
  const ProxyCase& c = GetParam();
  const auto choice = https_proxy_from(c.servers, c.bypass);
  if (c.proxy == nullptr) {
    EXPECT_FALSE(choice) << choice->proxy;
    return;
  }
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->proxy, c.proxy);
  EXPECT_EQ(choice->no_proxy, c.no_proxy);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HttpsProxyFrom,
    testing::Values(
        // one server for every scheme, as the Settings page writes it
        ProxyCase{"proxy.school.example:3128", "", "http://proxy.school.example:3128", ""},
        // the HTTPS entry wins, wherever it stands and however it is spelt
        ProxyCase{"http=a:80;HTTPS=b:8443;ftp=c:21", "", "http://b:8443", ""},
        ProxyCase{"all:8080;https=b:8443", "", "http://b:8443", ""},
        // entries only for other schemes do not serve HTTPS
        ProxyCase{"http=a:80", "", nullptr, ""}, ProxyCase{"socks=s:1080", "", nullptr, ""},
        ProxyCase{"", "", nullptr, ""}, ProxyCase{"https=", "", nullptr, ""},
        // a scheme given with the server is kept
        ProxyCase{"https=http://b:8443", "", "http://b:8443", ""},
        // the bypass list: wildcards become suffixes, the markers curl lacks are left out
        ProxyCase{"p:3128", "*.zelq.test; intranet.example;<local>", "http://p:3128",
                  ".zelq.test,intranet.example"},
        ProxyCase{"p:3128", "<local>", "http://p:3128", ""}));

}  // namespace
}  // namespace zelq::http
