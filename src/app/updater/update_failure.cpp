/*
 * Gives an update failure its page sentence: its detail, else words picked by its kind.
 */
#include "app/updater/update_failure.hpp"

namespace zelq::app::updater {

namespace {

std::string_view own_words(UpdateFault kind) {
  switch (kind) {
    case UpdateFault::NotUpdatable:
      return "this installation is not updated by the program";
    case UpdateFault::NothingNewer:
      return "no newer version to install";
    case UpdateFault::Cancelled:
      return "the update was cancelled";
    // Unreachable, BadDocument, Storage and all other causes share this one generic sentence.
    default:
      return "the update failed";
  }
}

}  // namespace

std::string UpdateFailure::message() const {
  return detail.empty() ? std::string(own_words(kind)) : detail;
}

}  // namespace zelq::app::updater
