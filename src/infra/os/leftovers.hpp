// What a run that ended without cleaning up (killed, crashed, the machine switched off) may
// have left: LG session folders (with a television's key and a passphrase in the clear),
// temporary packages, Samsung work folders, half-unpacked updates, Windows update installers
// that have run, and unfinished replacements of the data folder's files. Every start removes those
// that no live instance of the program holds (OwnedPath).
#pragma once

#include <filesystem>
#include <string_view>

namespace zelq {

// Sweeps the session folder, the temporary folder, the data folder and, when `app_dir` is given,
// the folder that holds the application (its "<name>.update-<uuid>" folders). Only names made of
// our prefixes and a random UUID are considered, so nothing else is ever touched. Never fails.
void sweep_leftovers(const std::filesystem::path& app_dir);

// True for a UUID in its 36-character lower-case hyphenated text, as new_uuid_v4 writes it.
bool is_uuid_text(std::string_view text);

}  // namespace zelq
