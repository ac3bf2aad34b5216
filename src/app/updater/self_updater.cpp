#include "app/updater/self_updater.hpp"

#include "config/app_config.hpp"
#include "config/build_settings.hpp"
#include "infra/runtime/blocking.hpp"
#include "infra/release/crypto.hpp"
#include "infra/os/paths.hpp"

namespace zelq::app::updater {

namespace asio = boost::asio;

SelfUpdaterSettings default_settings() {
  paths::InstalledApp app = paths::installed_app();
  return SelfUpdaterSettings{
      .document_url = "https://" + std::string(config::release_host)
                      + std::string(config::updater_document_path),
      .public_key_file = crypto::base64_decode(config::updater_pubkey).value_or(""),
      .current_version = std::string(config::app_version),
      .app_dir = std::move(app.app_dir),
      .executable = std::move(app.executable),
  };
}

SelfUpdater::SelfUpdater(SelfUpdaterSettings settings, http::Client client)
    : m_settings(std::move(settings)), m_client(std::move(client)) {}

asio::awaitable<std::expected<std::optional<UpdateOffer>, std::string>> SelfUpdater::check() {
  if (m_settings.app_dir.empty())
    co_return std::unexpected(std::string("this installation is not updated by the program"));
  auto body = co_await m_client.get(m_settings.document_url, http::document_cap);
  if (!body) co_return std::unexpected(body.error());
  auto offer = parse_update_document(*body, platform_key());
  if (!offer) co_return std::unexpected(offer.error());
  const auto current = parse_semver(m_settings.current_version);
  std::optional<UpdateOffer> newer;
  if (!current || offer->version > *current) newer = std::move(*offer);
  std::lock_guard lock(m_mutex);
  m_offer = newer;
  co_return newer;
}

asio::awaitable<std::expected<void, std::string>> SelfUpdater::download_and_install(
    std::function<void(const json::Json&)> on_event) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(m_mutex);
    offer = m_offer;
  }
  if (!offer) {
    auto checked = co_await check();
    if (!checked) co_return std::unexpected(checked.error());
    offer = *checked;
  }
  // Code we are about to run must be newer than what runs now, whatever asked for it.
  const auto current = parse_semver(m_settings.current_version);
  if (!offer || (current && !(offer->version > *current)))
    co_return std::unexpected(std::string("no newer version to install"));

  http::ProgressListener progress{
      .on_start =
          [on_event](std::optional<std::size_t> length) {
            json::Json data = json::Json::object();
            if (length) data["contentLength"] = *length;
            on_event({{"event", "Started"}, {"data", data}});
          },
      .on_chunk =
          [on_event](std::size_t n) {
            on_event({{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
          }};
  auto package = co_await m_client.get(offer->url, http::package_cap, std::move(progress));
  if (!package) co_return std::unexpected(package.error());
  on_event({{"event", "Finished"}});

  auto verified =
      verify_update_package(*package, *offer, m_settings.public_key_file, platform_key());
  if (!verified) co_return std::unexpected(std::move(verified.error()));

  // Unpacking and renaming are file work: off the runtime's threads.
  auto install = [package = std::move(*package), settings = m_settings] {
    return install_package(package, settings);
  };
  co_return co_await run_blocking<std::expected<void, std::string>>(m_client.blocking_executor(),
                                                                    std::move(install));
}

}  // namespace zelq::app::updater
