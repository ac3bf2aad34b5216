#include "infra/os/private_dir.hpp"

#include "infra/os/paths.hpp"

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

std::expected<std::filesystem::path, std::error_code> take_private_temp_dir() {
  const auto taken = [](const std::filesystem::path& dir)
      -> std::expected<std::filesystem::path, std::error_code> {
    if (const std::error_code ec = take_private_dir(dir)) return std::unexpected(ec);
    return dir;
  };
  const paths::PrivateTempPlaces places = paths::private_temp_places();
  if (places.runtime) return taken(*places.runtime);
  auto shared = taken(places.shared);
  // A name of ours that is wrong is ours to mend; one another user took first is not, and would
  // block every install and update for good.
  if (shared || !places.fallback || !platform::held_by_another_user(places.shared)) return shared;
  std::error_code ec;
  std::filesystem::create_directories(places.fallback->parent_path(), ec);
  if (ec) return std::unexpected(ec);
  return taken(*places.fallback);
}

}  // namespace zelq
