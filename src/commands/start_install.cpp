#include "commands/command_bodies.hpp"
#include "commands/devmode_memory.hpp"
#include "domain/install_outcome.hpp"
#include "domain/install_stage.hpp"
#include "domain/text.hpp"
#include "infra/lg/install_pipeline.hpp"
#include "infra/release/payload.hpp"
#include "infra/release/stage_package.hpp"
#include "infra/saved_tv_file.hpp"

namespace zelq::commands {

namespace {

// The shipped package, copied into `place` while it is checked against the shipped manifest. A
// damaged package is E_PAYLOAD even when the place cannot be made (E_WORKSPACE otherwise).
result<release::StagedPackage> shipped_package(const AppHandle& app,
                                               const release::PackagePlace& place) {
  auto folder = paths::payload_dir(app);
  if (!folder) return std::unexpected(std::move(folder.error()));
  auto staged = place.create(std::string(bundled_version), "bundled");
  bool written = true;
  auto copied = release::copy_shipped_package(
      *folder / "zelq-tv.ipk", *folder / "manifest.json",
      [&](std::string_view piece) { return !staged || (written = staged->write(piece)); });
  if (!written || (staged && !staged->flush()))
    return std::unexpected(fail(FailureCode::E_WORKSPACE));
  if (!copied) return std::unexpected(fail(FailureCode::E_PAYLOAD));
  if (!staged) return std::unexpected(fail(FailureCode::E_WORKSPACE));
  return staged;
}

}  // namespace

boost::asio::awaitable<Reply> start_install(Services services, std::string ip,
                                            std::string passphrase) {
  const AppHandle& app = *services.app;
  app.emit(install_progress_event, downloading_stage);

  // Removed however the command ends; locked meanwhile, so that another instance's start does
  // not take it for a leftover.
  const release::PackagePlace place{.prefix = "zelq-", .suffix = ".ipk"};
  const http::Client client = services.http_client();
  release::ShippedPackage shipped = [&] { return shipped_package(app, place); };
  http::ProgressListener download = services.download_events();
  auto package = co_await release::stage_package(client, release::WEBOS_FEED, place, shipped,
                                                 std::move(download));
  if (!package) co_return std::unexpected(std::move(package.error()));

  auto tools = paths::webos_tools(app);
  if (!tools) co_return std::unexpected(std::move(tools.error()));

  lg::InstallRequest request{ip, std::move(passphrase)};
  lg::StageCallback on_stage = [&app](InstallStage stage) {
    app.emit(install_progress_event, to_string(stage));
  };
  lg::RenewalCallback on_renewal = [&app, &ip](const DevmodeExtension& outcome) {
    app.emit(devmode_renewal_event, renewal_event(outcome, remember_renewal(ip, outcome)));
  };
  auto installed = co_await lg::run_install(std::move(*tools), std::move(request), package->file,
                                            std::move(on_stage), std::move(on_renewal));
  if (!installed) co_return std::unexpected(std::move(installed.error()));

  // Remembered for the next start; a failure to save does not undo the install.
  (void)saved_tv_file::save(paths::data_file(),
                            SavedTv{std::string(trim_unicode(ip)), package->version, "lg"});
  co_return json::Json(InstallOutcome{package->version, package->source});
}

}  // namespace zelq::commands
