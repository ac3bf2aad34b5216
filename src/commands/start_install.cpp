#include <filesystem>

#include "commands/command_bodies.hpp"
#include "commands/http_client.hpp"
#include "domain/install_outcome.hpp"
#include "domain/install_stage.hpp"
#include "domain/text.hpp"
#include "infra/os/files.hpp"
#include "infra/lg/install_pipeline.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/release/payload.hpp"
#include "infra/saved_tv_file.hpp"
#include "infra/release/update_feed.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::commands {

namespace fs = std::filesystem;

namespace {

struct Package {
  std::string bytes;
  std::string version;
  std::string source;  // "server" or "bundled"
};

// The shipped package, after its check against the shipped manifest.
std::expected<Package, std::string> shipped_package(const AppHandle& app) {
  auto folder = paths::payload_dir(app);
  if (!folder) return std::unexpected(folder.error());
  auto bytes = payload::read_verified(*folder / "zelq-tv.ipk", *folder / "manifest.json");
  if (!bytes) return std::unexpected(std::string("E_PAYLOAD"));
  return Package{std::move(*bytes), std::string(bundled_version), "bundled"};
}

}  // namespace

boost::asio::awaitable<Reply> start_install(const Services& services, std::string ip,
                                            std::string passphrase) {
  const AppHandle& app = *services.app;
  app.emit(install_progress_event, downloading_stage);

  const http::Client client = http_client(services);
  auto latest = co_await update_feed::fetch_latest(client);
  Package package;
  if (latest) {
    package = {std::move(latest->package), latest->manifest.version, "server"};
  } else if (latest.error().unreachable()) {
    auto shipped = shipped_package(app);
    if (!shipped) co_return std::unexpected(shipped.error());
    package = std::move(*shipped);
  } else {
    co_return std::unexpected(std::string("E_FEED"));  // the host answered, untrustworthy
  }

  // Removed however the command ends; locked meanwhile, so that another instance's start does
  // not take it for a leftover.
  auto package_file = OwnedPath::create(paths::temp_dir() / ("zelq-" + new_uuid_v4() + ".ipk"),
                                        OwnedPath::Kind::File);
  if (!package_file || !package_file->write(package.bytes))
    co_return std::unexpected(std::string("E_WORKSPACE"));
  package.bytes = {};  // the tools read the file; the memory is not needed any more

  auto runtime = paths::webos_tools(app);
  if (!runtime) co_return std::unexpected(runtime.error());

  installer::InstallRequest request{ip, std::move(passphrase)};
  installer::StageCallback on_stage = [&app](InstallStage stage) {
    app.emit(install_progress_event, to_string(stage));
  };
  auto installed = co_await installer::run_install(std::move(*runtime), std::move(request),
                                                   package_file->path(), std::move(on_stage));
  if (!installed) co_return std::unexpected(to_wire(installed.error()));

  // Remembered for the next start; a failure to save does not undo the install.
  (void)saved_tv_file::save(paths::data_file(),
                           SavedTv{std::string(trim_unicode(ip)), package.version, "lg"});
  co_return json::Json(InstallOutcome{package.version, package.source});
}

}  // namespace zelq::commands
