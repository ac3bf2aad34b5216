#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#include "infra/os/memory_hint.hpp"

namespace zelq::platform {

void advise_large_buffer(void* data, std::size_t size) {
  // Only whole pages inside the buffer; a failure just leaves ordinary pages.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace zelq::platform
