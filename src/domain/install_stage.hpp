// The stages of the LG install pipeline, as the page sees them in `install-progress` events.
#pragma once

#include <string_view>

namespace zelq {

enum class InstallStage { Idle, Validating, Authorizing, Installing, Launching, Completed, Failed };

constexpr std::string_view to_string(InstallStage stage) {
  switch (stage) {
    case InstallStage::Idle:
      return "Idle";
    case InstallStage::Validating:
      return "Validating";
    case InstallStage::Authorizing:
      return "Authorizing";
    case InstallStage::Installing:
      return "Installing";
    case InstallStage::Launching:
      return "Launching";
    case InstallStage::Completed:
      return "Completed";
    case InstallStage::Failed:
      return "Failed";
  }
  return "";
}

// Sent before the release feed is asked; not a stage of the pipeline itself.
inline constexpr std::string_view downloading_stage = "Downloading";

// The one event the backend sends to the page; its payload is a stage name.
inline constexpr std::string_view install_progress_event = "install-progress";

}  // namespace zelq
