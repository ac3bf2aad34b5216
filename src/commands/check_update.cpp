/*
 * Answers with an UpdateInfo. It holds the installed version from the saved record, used only when
 * that record belongs to the requested brand. When the brand's release manifest can be fetched, it
 * also holds the latest version, its notes and whether an update is available. A failed fetch
 * still answers successfully, with those fields left at their defaults.
 */
#include "commands/command_bodies.hpp"
#include "domain/update_info.hpp"
#include "infra/os/paths.hpp"
#include "infra/release/update_feed.hpp"
#include "infra/saved_tv_file.hpp"

namespace zelq::commands {

boost::asio::awaitable<Reply> check_update(Services services, std::optional<std::string> brand) {
  const SavedTv saved = saved_tv_file::load(paths::data_file());
  // No brand argument means LG. Any brand other than "samsung" reads the webOS feed.
  const std::string requested = brand.value_or("lg");
  // A record without a brand is an LG record.
  const std::optional<std::string> installed =
      saved.brand.value_or("lg") == requested ? saved.installed_version : std::nullopt;
  const release::ReleaseFeed& feed =
      requested == "samsung" ? release::SAMSUNG_FEED : release::WEBOS_FEED;

  UpdateInfo info;
  info.installed = installed;
  const http::Client client = services.http_client();
  auto manifest = co_await release::fetch_manifest_from(client, feed);
  if (manifest) {
    info.online = true;
    info.latest = manifest->version;
    info.notes = manifest->notes;
    // An empty installed version differs from every version. Example: the saved record is Samsung
    // 1.2 and "lg" is requested, so installed is empty and a fetched 1.3 gives update_available
    // true.
    info.update_available = installed != manifest->version;
  }
  co_return json::Json(info);
}

}  // namespace zelq::commands
