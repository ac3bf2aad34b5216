// The packages that ship with the installer, used when the release host cannot be reached.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelq::release {

// True when the package's SHA-256 is the "sha256" of `manifest` (a JSON object with string
// "appId" and "sha256"), false when it differs. An unreadable file or an invalid manifest is an
// error instead (the file system's or the JSON reader's text). The package is streamed, never
// held in memory.
std::expected<bool, std::string> verify_shipped_package(const std::filesystem::path& package,
                                                        const std::filesystem::path& manifest);

// Streams the package into `sink` while hashing it, then checks the digest against `manifest`
// as `verify_shipped_package` does: what the sink received is exactly what was checked, and it may
// be used only when this succeeds. Any failure is an error (a mismatch, or the sink refusing a
// piece, included).
std::expected<void, std::string> copy_shipped_package(
    const std::filesystem::path& package, const std::filesystem::path& manifest,
    const std::function<bool(std::string_view)>& sink);

// The version of the shipped Samsung package: "version.txt" in `samsung_dir` without
// surrounding white space, or "incluida" when that file is missing, unreadable or blank.
std::string shipped_samsung_version(const std::filesystem::path& samsung_dir);

}  // namespace zelq::release
