/*
 * Renders a system error code as its message followed by its number.
 */
#include "infra/child_process.hpp"

namespace zelq {

std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace zelq
