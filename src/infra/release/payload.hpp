// The packages that ship with the installer, used when the release host cannot be reached.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace zelq::payload {

// True when the package's SHA-256 is the "sha256" of `manifest` (a JSON object with string
// "appId" and "sha256"), false when it differs. An unreadable file or an invalid manifest is an
// error instead (the file system's or the JSON reader's text). The package is streamed, never
// held in memory.
std::expected<bool, std::string> verify(const std::filesystem::path& package,
                                        const std::filesystem::path& manifest);

// The package's bytes, read once and checked against `manifest` as `verify` does, so that what is
// used is exactly what was checked. Any failure is an error (a mismatch included).
std::expected<std::string, std::string> read_verified(const std::filesystem::path& package,
                                                      const std::filesystem::path& manifest);

// The version of the shipped Samsung package: "version.txt" in `samsung_dir` without
// surrounding white space, or "incluida" when that file is missing, unreadable or blank.
std::string shipped_samsung_version(const std::filesystem::path& samsung_dir);

}  // namespace zelq::payload
