#include "infra/os/memory_hint.hpp"

namespace zelq::platform {

// Large pages on Windows need a privilege that users do not have.
void advise_large_buffer(void*, std::size_t) {}

}  // namespace zelq::platform
