#include <filesystem>

#include "commands/command_bodies.hpp"
#include "domain/install_outcome.hpp"
#include "domain/install_stage.hpp"
#include "domain/text.hpp"
#include "domain/tv_apps.hpp"
#include "infra/os/paths.hpp"
#include "infra/release/payload.hpp"
#include "infra/release/stage_package.hpp"
#include "infra/samsung/install.hpp"
#include "infra/saved_tv_file.hpp"

namespace zelq::commands {

namespace fs = std::filesystem;

namespace {

// The shipped package is used where it is, as long as it is there.
result<release::StagedPackage> shipped_package(const fs::path& folder) {
  const fs::path package = folder / samsung_package_name;
  std::error_code ec;
  if (!fs::exists(package, ec)) return std::unexpected(fail(FailureCode::E_PAYLOAD));
  release::StagedPackage staged;
  staged.file = package;
  staged.version = release::shipped_samsung_version(folder);
  staged.source = "bundled";
  return staged;
}

}  // namespace

boost::asio::awaitable<Reply> samsung_install(Services services, std::string ip) {
  const AppHandle& app = *services.app;
  auto cli = samsung::samsung_cli(app);
  if (!cli) co_return std::unexpected(std::move(cli.error()));
  auto shipped = paths::samsung_dir(app);
  if (!shipped) co_return std::unexpected(std::move(shipped.error()));

  app.emit(install_progress_event, downloading_stage);

  // The downloaded package waits in a folder of our own until the tool has read it.
  const release::PackagePlace place{.prefix = "zelq-sam-",
                                    .file_name = std::string(samsung_package_name)};
  const http::Client client = services.http_client();
  release::ShippedPackage in_place = [&] { return shipped_package(*shipped); };
  http::ProgressListener download = services.download_events();
  auto package = co_await release::stage_package(client, release::SAMSUNG_FEED, place, in_place,
                                                 std::move(download));
  if (!package) co_return std::unexpected(std::move(package.error()));

  samsung::StageNameCallback on_stage = [&app](std::string_view stage) {
    app.emit(install_progress_event, stage);
  };
  auto installed = co_await samsung::install(*cli, package->file, ip, std::move(on_stage));
  if (!installed) co_return std::unexpected(std::move(installed.error()));

  // Remembered for the next start; a failure to save does not undo the install.
  (void)saved_tv_file::save(paths::data_file(),
                            SavedTv{std::string(trim_unicode(ip)), package->version, "samsung"});
  co_return json::Json(InstallOutcome{package->version, package->source});
}

}  // namespace zelq::commands
