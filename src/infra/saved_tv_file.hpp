// The saved-television file. It holds no secret: the passphrase is never part of the record.
// No lock guards the file; the last writer wins, and a read finds the old record or the new one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "domain/saved_tv.hpp"

namespace zelq::saved_tv_file {

// The record in `file`; the empty record when the file is missing, unreadable, not UTF-8, not a
// JSON object with a string "ip", has a repeated key, or has a non-string, non-null
// "installed_version" or "brand". Never fails.
SavedTv load(const std::filesystem::path& file);

// Replaces `file` with `tv`, whole and on the device (atomic_file.hpp; readable by this user
// alone), creating missing parent folders. The failure is the operating system's description.
std::expected<void, std::string> save(const std::filesystem::path& file, const SavedTv& tv);

// The file's exact bytes: two-space indentation, keys "ip", "installed_version", "brand", nulls
// for absent values, no line break at the end.
std::string serialize(const SavedTv& tv);

}  // namespace zelq::saved_tv_file
