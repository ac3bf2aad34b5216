// The release host out of reach, whatever listens on the build's fixed release-host port
// meanwhile (another test's host, the demo): every HTTPS request goes through a proxy that
// refuses it. What a user without a connection sees, the same on every run, so that a test of
// that answer needs no turn at the port.
#pragma once

#include "support/child.hpp"
#include "support/env_guard.hpp"

namespace zelq::test {

// For a child's environment.
EnvList no_release_host_env();

// The same in this process for the life of the guard; make it before the threads that fetch.
class NoReleaseHostGuard {
 public:
  NoReleaseHostGuard();

 private:
  EnvGuard m_proxy, m_no_proxy, m_no_proxy_upper;
};

}  // namespace zelq::test
