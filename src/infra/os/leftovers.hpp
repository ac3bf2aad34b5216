// What a run that ended without cleaning up (killed, crashed, the machine switched off) may
// have left: LG session folders (with a television's key and a passphrase in the clear),
// temporary packages, Samsung work folders, update downloads, half-unpacked updates, previous
// versions set aside, Windows update installers that have run, and unfinished replacements of
// the data folder's files. Every start removes those
// that no live instance of the program holds (OwnedPath).
#pragma once

#include <filesystem>
#include <string_view>

namespace zelq {

// Sweeps the session folder, this user's temporary folder in every place it may be
// (paths::private_temp_places: temporary packages, Samsung work folders, update downloads), the
// temporary folder itself (Windows update installers), the data folder (unfinished replacements
// of its files) and, when `app_dir` is given, the folder that holds the application (its
// "<name>.update-<uuid>" and "<name>.old-<uuid>" folders, after putting the latter back when
// `app_dir` is missing). Only this user's entries whose names are made of our prefixes and a
// random UUID are considered, so nothing else is ever touched. Never fails.
void sweep_leftovers(const std::filesystem::path& app_dir);

// True for a UUID in its 36-character lower-case hyphenated text, as uuid_v4 writes it.
bool is_uuid_text(std::string_view text);

}  // namespace zelq
