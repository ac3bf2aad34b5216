// A hint for buffers that will be filled with a large download: back them with huge pages where
// the system offers them, which saves one page fault per 4 KiB (costly in virtual machines).
#pragma once

#include <cstddef>

namespace zelq::platform {

void advise_large_buffer(void* data, std::size_t size);

}  // namespace zelq::platform
