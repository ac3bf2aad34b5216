/*
 * Builds the window's four updater commands. Check and download-and-install go through
 * commands::task with the runtime executor and return coroutines that turn the SelfUpdater's
 * results into JSON replies. Cancel and relaunch answer directly from their handler. Every failure
 * becomes an uncoded reply carrying the failure's message. All handlers hold the same SelfUpdater
 * through its shared_ptr.
 */
#include "app/updater_commands.hpp"

namespace zelq::app {

namespace asio = boost::asio;
using commands::ProgressSink;
using commands::Reply;

namespace {

// An error answers with its message, an empty optional (no offer) answers null, and otherwise only
// the offer's version text is sent, e.g. {"version":"0.3.1"}.
asio::awaitable<Reply> check(std::shared_ptr<updater::SelfUpdater> updater) {
  auto offer = co_await updater->check();
  if (!offer) co_return std::unexpected(uncoded(offer.error().message()));
  if (!*offer) co_return json::Json(nullptr);
  co_return json::Json{{"version", (*offer)->version_text}};
}

asio::awaitable<Reply> download_and_install(std::shared_ptr<updater::SelfUpdater> updater,
                                            ProgressSink progress) {
  // The progress sink is handed on to the updater; success carries no value, so the page gets
  // null.
  auto installed = co_await updater->download_and_install(std::move(progress));
  if (!installed) co_return std::unexpected(uncoded(installed.error().message()));
  co_return json::Json(nullptr);
}

}  // namespace

std::vector<commands::Command> updater_commands(std::shared_ptr<updater::SelfUpdater> updater,
                                                asio::any_io_executor runtime,
                                                std::function<void()> close) {
  return {
      {"updater.check",
       commands::task(runtime, [updater](json::Json, ProgressSink) { return check(updater); })},
      {"updater.downloadAndInstall", commands::task(runtime,
                                                    [updater](json::Json, ProgressSink progress) {
                                                      return download_and_install(
                                                          updater, std::move(progress));
                                                    })},
      // The page gives up waiting for a slow download and goes on with this version.
      {"updater.cancel",
       [updater](const json::Json&, const commands::Responder& respond, ProgressSink) {
         // The reply is sent straight after the call, without waiting for the download to stop.
         updater->cancel();
         respond(json::Json(nullptr));
       }},
      // The page asks for this once the new version is in place: start it, then end this one.
      {"relaunch",
       [updater, close](const json::Json&, const commands::Responder& respond, ProgressSink) {
         // On failure the reply carries the system's text and close is never called, so this
         // program keeps running.
         if (auto started = updater::relaunch(updater->settings()); !started)
           return respond(std::unexpected(uncoded(started.error().message())));
         respond(json::Json(nullptr));
         // Called only after the reply, so the page hears of the start before this program begins
         // to end.
         close();
       }},
  };
}

}  // namespace zelq::app
