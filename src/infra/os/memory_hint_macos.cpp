#include "infra/os/memory_hint.hpp"

namespace zelq::platform {

// macOS's madvise has no hint for huge pages.
void advise_large_buffer(void*, std::size_t) {}

}  // namespace zelq::platform
