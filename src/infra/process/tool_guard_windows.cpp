#include "infra/process/tool_guard.hpp"

namespace zelq::tool_guard {

// Each tool runs in a job object that kills its processes when its last handle closes, which the
// system does for us however the program ends.
void start() {}
void watch(int) {}
void unwatch(int) {}

}  // namespace zelq::tool_guard
