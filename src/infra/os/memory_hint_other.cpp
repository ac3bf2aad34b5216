/*
 * Leaves buffers with ordinary pages where no huge-page hint exists.
 */
#include "infra/os/memory_hint.hpp"

namespace zelq::platform {

void advise_large_buffer(void*, std::size_t) {}

}  // namespace zelq::platform
