/*
 * Drives the self-update. default_settings fills in the build's document address, key, version and
 * installed folder. check fetches and parses the update document and keeps any newer offer under
 * m_mutex. download_and_install reuses that kept offer, or checks again, and streams the package
 * into a staged file while reporting progress. On the client's blocking executor it then opens the
 * file as a VerifiedPackage and hands it to install_package. m_cancel is shared with the transfer
 * and with that blocking step, which reads it again after verification.
 */
#include "app/updater/self_updater.hpp"

#include "config/app_config.hpp"
#include "config/build_settings.hpp"
#include "config/version.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/http/progress_throttle.hpp"
#include "infra/os/paths.hpp"
#include "infra/release/stage_package.hpp"
#include "infra/runtime/blocking.hpp"

namespace zelq::app::updater {

namespace asio = boost::asio;

SelfUpdaterSettings default_settings() {
  paths::InstalledApp app = paths::installed_app();
  // A public key that does not decode as base64 becomes an empty public_key_file here rather than
  // a failure.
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

asio::awaitable<std::expected<std::optional<release::UpdateOffer>, UpdateFailure>>
SelfUpdater::check() {
  // Without an application folder there is nothing to replace, so the document is not even
  // fetched.
  if (m_settings.app_dir.empty())
    co_return std::unexpected(update_failure(UpdateFault::NotUpdatable));
  auto body = co_await m_client.get(m_settings.document_url, http::document_cap);
  if (!body) co_return std::unexpected(update_failure(UpdateFault::Unreachable, body.error()));
  auto offer = release::parse_update_document(*body, release::platform_key());
  if (!offer) co_return std::unexpected(update_failure(UpdateFault::BadDocument, offer.error()));
  const auto current = release::parse_semver(m_settings.current_version);
  std::optional<release::UpdateOffer> newer;
  // If the running version does not parse as semver, any offered version counts as newer;
  // otherwise the offer must compare strictly greater, so an equal version gives nullopt.
  if (!current || offer->version > *current) newer = std::move(*offer);
  std::lock_guard lock(m_mutex);
  // A check that finds nothing newer also clears the kept offer, so a later download_and_install
  // cannot reuse an older one.
  m_offer = newer;
  co_return newer;
}

asio::awaitable<std::expected<void, UpdateFailure>> SelfUpdater::download_and_install(
    std::function<void(const json::Json&)> on_event) {
  std::optional<release::UpdateOffer> offer;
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
  const auto current = release::parse_semver(m_settings.current_version);
  // The test is repeated for a kept offer so both paths meet the same rule; a nullopt from the
  // fresh check also ends here as NothingNewer.
  if (!offer || (current && !(offer->version > *current)))
    co_return std::unexpected(update_failure(UpdateFault::NothingNewer));

  // Cleared at the start of each download, so a cancel() from an earlier attempt does not stop
  // this one; a cancel() made before this line is lost.
  m_cancel = false;
  auto staged =
      release::PackagePlace{
          .prefix = "zelq-update-", .suffix = ".part", .folder = m_settings.download_dir}
          .create(offer->version_text, "server");
  if (!staged)
    co_return std::unexpected(
        update_failure(UpdateFault::Storage, "the update cannot be written to its folder"));

  // Pieces can come one TLS record at a time; the page hears of them about ten times a second.
  auto throttle =
      std::make_shared<http::ProgressThrottle>([on_event](std::size_t since_last, std::size_t) {
        on_event({{"event", "Progress"}, {"data", {{"chunkLength", since_last}}}});
      });
  http::ProgressListener progress{.on_start =
                                      [on_event](std::optional<std::size_t> length) {
                                        json::Json data = json::Json::object();
                                        if (length) data["contentLength"] = *length;
                                        on_event({{"event", "Started"}, {"data", data}});
                                      },
                                  .on_chunk = [throttle](std::size_t n) { throttle->add(n); }};
  // Written on the transfer's thread; looked at here only after the transfer has ended.
  auto written = std::make_shared<bool>(true);
  // The sink holds a pointer to the staged file, which lives in this coroutine frame until the
  // transfer returns; `written` keeps the last write's result.
  http::BodySink into_file = [target = &*staged, written](std::string_view piece) {
    return *written = target->write(piece);
  };
  const std::string url = offer->url;
  auto downloaded = co_await m_client.get_to(url, release::installer_cap, std::move(into_file),
                                             std::move(progress), &m_cancel);
  // Write failures are checked before the transfer's own result, so a disk that could not take the
  // bytes is reported as Storage even if the transfer failed as well.
  if (!*written || !staged->flush())
    co_return std::unexpected(update_failure(
        UpdateFault::Storage, "the update cannot be written to " + staged->file.string()));
  if (!downloaded)
    co_return std::unexpected(
        update_failure(m_cancel ? UpdateFault::Cancelled : UpdateFault::Unreachable,
                       std::move(downloaded.error())));
  throttle->finish();
  on_event({{"event", "Finished"}});

  // Checking and unpacking read the file: off the runtime's threads.
  auto verify_and_install = [file = staged->file, offer = *offer, settings = m_settings,
                             cancel = &m_cancel]() -> std::expected<void, UpdateFailure> {
    // The lambda works on copies of the file name, offer and settings; only m_cancel is shared,
    // and it is read as an atomic from the blocking thread.
    auto package =
        VerifiedPackage::open(file, offer, settings.public_key_file, release::platform_key());
    if (!package) return std::unexpected(std::move(package.error()));
    // The page gave up waiting and went on with this version: too late to replace it now.
    if (cancel->load()) return std::unexpected(update_failure(UpdateFault::Cancelled));
    return install_package(*package, settings);
  };
  co_return co_await run_blocking<std::expected<void, UpdateFailure>>(
      m_client.blocking_executor(), std::move(verify_and_install));
}

}  // namespace zelq::app::updater
