// What the release kit asks of the system about secrets: whether a key file can be read by
// others, and a passphrase handed over on a file descriptor. One implementation per platform.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "release_kit/secret_text.hpp"

namespace zelq::release_kit {

// How others than the owner may reach `file` ("mode 0644"); nullopt when they may not, or when
// the system cannot say.
std::optional<std::string> loose_access(const std::filesystem::path& file);

// The first line read from file descriptor `fd` (up to a line feed or the end), without its line
// ending. The failure is the system's text.
std::expected<SecretText, std::string> read_passphrase(int fd);

}  // namespace zelq::release_kit
