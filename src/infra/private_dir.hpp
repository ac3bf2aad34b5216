// Folders that hold secrets (signing certificates, television keys, a device file with a
// passphrase) are created readable by this user only.
#pragma once

#include <filesystem>
#include <system_error>

namespace zelq {

enum class IfExists { Accept, Fail };

// Creates `dir` with owner-only access; missing parents are created with default permissions.
// With IfExists::Fail an existing entry at `dir` (folder, file or link) is an error, so a name
// prepared by someone else is never adopted.
std::error_code create_private_dir(const std::filesystem::path& dir,
                                   IfExists if_exists = IfExists::Accept);

}  // namespace zelq
