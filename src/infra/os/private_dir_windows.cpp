#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

// A new folder below the user's profile inherits an ACL that admits only the user, the
// administrators and SYSTEM, which is the owner-only access wanted here.
std::error_code platform::make_private_dir(const fs::path& dir, IfExists if_exists) {
  if (fs::create_directory(dir, ec)) return {};
  if (ec) return ec;
  if (if_exists == IfExists::Fail) return std::make_error_code(std::errc::file_exists);
  return fs::is_directory(dir, ec) ? std::error_code{}
                                   : std::make_error_code(std::errc::file_exists);
}

}  // namespace zelq
