#include <filesystem>
#include <optional>

#include "commands/command_bodies.hpp"
#include "commands/http_client.hpp"
#include "domain/install_outcome.hpp"
#include "domain/install_stage.hpp"
#include "domain/text.hpp"
#include "infra/os/files.hpp"
#include "infra/os/paths.hpp"
#include "infra/release/payload.hpp"
#include "infra/samsung/install.hpp"
#include "infra/saved_tv_file.hpp"
#include "infra/os/session_workspace.hpp"
#include "infra/release/update_feed.hpp"

namespace zelq::commands {

namespace fs = std::filesystem;

namespace {

struct Origin {
  fs::path package;
  std::string version;
  std::string source;
};

}  // namespace

boost::asio::awaitable<Reply> samsung_install(const Services& services, std::string ip) {
  const AppHandle& app = *services.app;
  auto cli = samsung::samsung_cli(app);
  if (!cli) co_return std::unexpected(cli.error());
  auto shipped = paths::samsung_dir(app);
  if (!shipped) co_return std::unexpected(shipped.error());

  app.emit(install_progress_event, downloading_stage);

  const http::Client client = http_client(services);
  auto latest = co_await update_feed::fetch_latest_from(client, update_feed::SAMSUNG_FEED);
  Origin origin;
  std::optional<SessionWorkspace> work_dir;  // removed however the command ends
  if (latest) {
    // The package waits here until the tool has read it: a folder of our own, made fresh, and
    // a file that follows no link planted in its place.
    auto folder = SessionWorkspace::in_dir(paths::temp_dir(), "zelq-sam-");
    if (!folder) co_return std::unexpected(std::string("E_WORKSPACE"));
    work_dir.emplace(std::move(*folder));
    origin.package = work_dir->path() / samsung::samsung_package_name;
    if (!files::write_new(origin.package, latest->package))
      co_return std::unexpected(std::string("E_WORKSPACE"));
    latest->package = {};  // on disk now
    origin.version = latest->manifest.version;
    origin.source = "server";
  } else if (latest.error().unreachable()) {
    origin.package = *shipped / samsung::samsung_package_name;
    std::error_code ec;
    if (!fs::exists(origin.package, ec)) co_return std::unexpected(std::string("E_PAYLOAD"));
    origin.version = payload::shipped_samsung_version(*shipped);
    origin.source = "bundled";
  } else {
    co_return std::unexpected(std::string("E_FEED"));  // the host answered, untrustworthy
  }

  samsung::StageNameCallback on_stage = [&app](std::string_view stage) {
    app.emit(install_progress_event, stage);
  };
  auto installed = co_await samsung::install(*cli, origin.package, ip, std::move(on_stage));
  if (!installed) co_return std::unexpected(samsung::to_wire(installed.error()));

  // Remembered for the next start; a failure to save does not undo the install.
  (void)saved_tv_file::save(paths::data_file(),
                           SavedTv{std::string(trim_unicode(ip)), origin.version, "samsung"});
  co_return json::Json(InstallOutcome{origin.version, origin.source});
}

}  // namespace zelq::commands
