// The stages of the LG install pipeline, as the page sees them in `install-progress` events.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zelq {

enum class InstallStage { Idle, Validating, Authorizing, Installing, Launching, Completed, Failed };

constexpr std::string_view to_string(InstallStage stage) {
  constexpr std::array<std::string_view, 7> names = {
      "Idle", "Validating", "Authorizing", "Installing", "Launching", "Completed", "Failed"};
  return names[static_cast<std::size_t>(stage)];
}

// Sent before the release feed is asked; not a stage of the pipeline itself.
inline constexpr std::string_view downloading_stage = "Downloading";

// The event that tells the page each stage an install enters; its payload is the stage name.
inline constexpr std::string_view install_progress_event = "install-progress";

}  // namespace zelq
