// Windows: the update is the signed setup program, run in its passive mode from a folder of its
// own that only this user may open (updater_platform_windows.cpp).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/updater/update_failure.hpp"

namespace zelq::app::updater {

// Writes the verified setup program `verified` into a new folder of its own in the temporary
// folder and starts it there (start_held_setup_program). The folder goes if it cannot start;
// once started, the next start of the program removes it. Blocking. Fails as Storage (it cannot
// be written), System, or as start_held_setup_program does.
std::expected<void, UpdateFailure> run_setup_program(std::string_view verified);

// Starts the setup program at `installer` in its passive mode, holding it open without write or
// delete sharing from before its bytes are read back until it has started, so that what starts
// is what was compared. Refused as Changed, "the installer was changed before it could start",
// and never started, unless the file holds exactly `verified`. Storage when it cannot be opened,
// System when it cannot start.
std::expected<void, UpdateFailure> start_held_setup_program(const std::filesystem::path& installer,
                                                            std::string_view verified);

}  // namespace zelq::app::updater
