/*
 * Runs the one-time start-up steps in order: tool guard, leftover sweep, then HTTP initialisation.
 */
#include "app/start_up.hpp"

#include "infra/http/http.hpp"
#include "infra/os/leftovers.hpp"
#include "infra/os/paths.hpp"
#include "infra/process/tool_guard.hpp"

namespace zelq::app {

void start_up() {
  tool_guard::start();
  sweep_leftovers(paths::installed_app().app_dir);
  http::global_init();
}

}  // namespace zelq::app
