#include "infra/os/private_dir.hpp"

namespace zelq {

std::error_code create_private_dir(const std::filesystem::path& dir, IfExists if_exists) {
  std::error_code ec;
  if (dir.has_parent_path()) {
    std::filesystem::create_directories(dir.parent_path(), ec);
    if (ec) return ec;
  }
  return platform::make_private_dir(dir, if_exists);
}

std::error_code take_private_dir(const std::filesystem::path& dir) {
  return platform::make_private_dir(dir, IfExists::AcceptOwnerOnly);
}

}  // namespace zelq
