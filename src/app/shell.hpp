// The desktop shell: one window with the embedded page, the command registry behind it, and
// the async runtime the commands run on.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/updater/self_updater.hpp"
#include "infra/json.hpp"

class wxFrame;

namespace zelq::app {

// What a host that composes the shell (the app itself, or a test or benchmark host) can do with
// the running window. GUI thread.
class ShellControl {
 public:
  virtual ~ShellControl() = default;
  virtual wxFrame& frame() = 0;
  // Sends an event to the page exactly as a command would.
  virtual void emit(std::string_view event, const json::Json& payload) = 0;
  // Closes the window the way its close button does.
  virtual void close() = 0;
};

struct ShellOptions {
  using ResourceLookup = std::function<std::expected<std::filesystem::path, std::string>()>;

  // Scripts injected after the bridge, at document start in the top frame.
  std::vector<std::string> extra_scripts;
  // Page messages that are not bridge calls; without a handler they are dropped.
  std::function<void(ShellControl&, std::string_view)> on_other_message;
  // Called once the window is shown.
  std::function<void(ShellControl&)> on_started;
  // The resource folder lookup; the program's own (beside the executable) when empty.
  ResourceLookup resource_lookup;
  // Where updates come from and go to; the program's own (updater::default_settings) when empty.
  std::optional<updater::SelfUpdaterSettings> updater_settings;
};

// Builds the shell and runs its event loop until the window closes; returns the exit status.
// Start-up failures print "error al ejecutar ZELQ TV INSTALL: ..." and return non-zero. Without
// the web engine (web_engine_ready) the user is told what to install, and the status is 0.
int run_shell(int argc, char** argv, ShellOptions options);

// The program: the shell with its defaults.
int run(int argc, char** argv);

}  // namespace zelq::app
