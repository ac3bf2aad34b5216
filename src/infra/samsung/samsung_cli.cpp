#include "infra/samsung/samsung_cli.hpp"

#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"

namespace zelq::samsung {

std::vector<std::string> SamsungCli::base_args() const {
  return {"--data-dir", paths::to_text(data_dir)};
}

std::expected<SamsungCli, std::string> samsung_cli(const AppHandle& app) {
  auto folder = paths::samsung_dir(app);
  if (!folder) return std::unexpected(folder.error());
  const std::filesystem::path data_dir = paths::samsung_data_dir();
  // Made owner-only also when an older version left it open to others.
  if (create_private_dir(data_dir, IfExists::MakePrivate)) return std::unexpected(std::string("E_WORKSPACE"));
  return SamsungCli{.tool_path = *folder / "apps2samsung-cli-x64", .data_dir = data_dir};
}

}  // namespace zelq::samsung
