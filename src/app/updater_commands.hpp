// The window's own commands beside the backend's: its self-updater's check and
// download-and-install (with progress events), and the relaunch of the installed program.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "app/updater/self_updater.hpp"
#include "commands/command_registry.hpp"

namespace zelq::app {

// "updater.check" answers {"version":...} or null; "updater.downloadAndInstall" reports
// progress and answers null; "updater.cancel" stops a download under way (SelfUpdater::cancel)
// and answers null at once; "relaunch" starts the installed program anew, answers null, then
// calls `close` so that this one ends. Their failures are the updater's texts, uncoded.
std::vector<commands::Command> updater_commands(std::shared_ptr<updater::SelfUpdater> updater,
                                                boost::asio::any_io_executor runtime,
                                                std::function<void()> close);

}  // namespace zelq::app
