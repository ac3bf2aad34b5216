// The HTTP client a command uses: the runtime's blocking pool, stopped at shutdown.
#pragma once

#include "commands/services.hpp"
#include "infra/release/http.hpp"

namespace zelq::commands {

inline http::Client http_client(const Services& services) {
  return http::Client(services.blocking, services.stopping, services.http_timeouts);
}

}  // namespace zelq::commands
