// The installer's own updater, behind window.__ZELQ__.updater: it reads the update document,
// and downloads, verifies (minisign) and installs a newer version. The page decides when.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "app/updater/update_document.hpp"
#include "infra/release/http.hpp"
#include "infra/json.hpp"

namespace zelq::app::updater {

struct SelfUpdaterSettings {
  std::string document_url;       // https://HOST/webos/installer/latest.json
  std::string public_key_file;    // the text of the minisign .pub file that signs updates
  std::string current_version;    // "0.3.0"
  std::filesystem::path app_dir;  // the installed application folder
  std::string executable;         // the program's file name inside it
};

// `settings` with the build's document address and key, this program's version and folder.
SelfUpdaterSettings default_settings();

class SelfUpdater {
 public:
  SelfUpdater(SelfUpdaterSettings settings, http::Client client);

  // The offer when the document names a newer version than the running one, else nullopt.
  boost::asio::awaitable<std::expected<std::optional<UpdateOffer>, std::string>> check();

  // Downloads the offer of the last check (checking again if there was none), reporting
  // {"event":"Started","data":{"contentLength":N}}, {"event":"Progress","data":{"chunkLength":N}}
  // and {"event":"Finished"} through `on_event` (from any thread), then verifies the signature
  // before anything else touches the bytes, then installs. A version that is not newer than the
  // running one is refused.
  boost::asio::awaitable<std::expected<void, std::string>> download_and_install(
      std::function<void(const json::Json&)> on_event);

  const SelfUpdaterSettings& settings() const { return m_settings; }

 private:
  SelfUpdaterSettings m_settings;
  http::Client m_client;
  std::mutex m_mutex;
  std::optional<UpdateOffer> m_offer;  // guarded by m_mutex
};

// Starts the installed program anew (detached), so that this one can end. On Windows the setup
// program starts the new version itself, and this starts nothing.
std::expected<void, std::string> relaunch(const SelfUpdaterSettings& settings);

// Puts a verified update package in place: Linux and macOS unpack the archive over the
// application folder; Windows runs the downloaded installer in its passive mode.
std::expected<void, std::string> install_package(std::string_view package,
                                                 const SelfUpdaterSettings& settings);

}  // namespace zelq::app::updater
