/*
 * Points HTTPS at a proxy that refuses every request and sets both spellings of no_proxy, for
 * child environments and, through EnvGuards, for this process.
 */
#include "support/no_release_host.hpp"

namespace zelq::test {

namespace {
constexpr const char* refusing_proxy = ZELQ_TEST_REFUSING_PROXY;
}  // namespace

// An empty no_proxy reads as none.
EnvList no_release_host_env() {
  return {{"https_proxy", refusing_proxy}, {"no_proxy", ""}, {"NO_PROXY", ""}};
}

NoReleaseHostGuard::NoReleaseHostGuard()
    : m_proxy("https_proxy", refusing_proxy),
      m_no_proxy("no_proxy", std::nullopt),
      m_no_proxy_upper("NO_PROXY", std::nullopt) {}

}  // namespace zelq::test
