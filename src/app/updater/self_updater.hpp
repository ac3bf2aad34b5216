// The installer's own updater, behind window.__ZELQ__.updater: it reads the update document,
// and downloads, verifies (minisign) and installs a newer version. The page decides when.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "app/updater/update_failure.hpp"
#include "app/updater/verified_package.hpp"
#include "infra/http/http.hpp"
#include "infra/json.hpp"
#include "infra/release/update_document.hpp"

namespace zelq::app::updater {

struct SelfUpdaterSettings {
  std::string document_url;       // https://HOST/webos/installer/latest.json
  std::string public_key_file;    // the text of the minisign .pub file that signs updates
  std::string current_version;    // "0.3.0"
  std::filesystem::path app_dir;  // the installed application folder
  std::string executable;         // the program's file name inside it
  // Where the package is written while it downloads ("zelq-update-<uuid>.part", owner-only,
  // removed on every way out, or by the next start's sweep): a folder of this user's, made
  // owner-only when missing and never one planted in its place; by default this user's own
  // temporary folder (take_private_temp_dir), chosen when the download starts.
  std::optional<std::filesystem::path> download_dir = std::nullopt;
};

// `settings` with the build's document address and key, this program's version and folder.
SelfUpdaterSettings default_settings();

class SelfUpdater {
 public:
  SelfUpdater(SelfUpdaterSettings settings, http::Client client);

  // The offer when the document names a newer version than the running one, else nullopt.
  // Fails as NotUpdatable, Unreachable or BadDocument.
  boost::asio::awaitable<std::expected<std::optional<release::UpdateOffer>, UpdateFailure>> check();

  // Downloads the offer of the last check (checking again if there was none) into a file of its
  // own, reporting {"event":"Started","data":{"contentLength":N}}, then
  // {"event":"Progress","data":{"chunkLength":N}} at most about ten times a second (the lengths
  // add up to the body's) and {"event":"Finished"} through `on_event` (from any thread), then
  // verifies the signature before anything else touches the bytes, then installs. A version that
  // is not newer than the running one is refused (NothingNewer). The file is gone when this ends.
  // The failure's kind is the cause, whichever step found it.
  boost::asio::awaitable<std::expected<void, UpdateFailure>> download_and_install(
      std::function<void(const json::Json&)> on_event);

  // Stops the download under way within about a second (its file is removed), and keeps it from
  // being installed; an install that has begun goes on. Any thread.
  void cancel() { m_cancel = true; }

  const SelfUpdaterSettings& settings() const { return m_settings; }

 private:
  SelfUpdaterSettings m_settings;
  http::Client m_client;
  std::mutex m_mutex;
  std::optional<release::UpdateOffer> m_offer;  // guarded by m_mutex
  std::atomic<bool> m_cancel{false};
};

// Starts the installed program anew (detached), so that this one can end. On Windows the setup
// program starts the new version itself, and this starts nothing. Fails as System.
std::expected<void, UpdateFailure> relaunch(const SelfUpdaterSettings& settings);

// Puts a verified update package in place, read again through the handle it was verified with
// and refused unless it reads the same: Linux and macOS unpack the archive over the application
// folder, when it is provably the program's own; Windows runs the downloaded installer in its
// passive mode. Blocking.
std::expected<void, UpdateFailure> install_package(VerifiedPackage& package,
                                                   const SelfUpdaterSettings& settings);

}  // namespace zelq::app::updater
