// Folders that hold secrets (signing certificates, television keys, a device file with a
// passphrase) are created readable by this user only.
#pragma once

#include <filesystem>
#include <system_error>

namespace zelq {

enum class IfExists {
  Accept,       // an existing folder is taken as it is (a shared parent such as /tmp)
  MakePrivate,  // an existing folder is taken and made owner-only (one of ours, made before)
  Fail,         // an existing entry is an error
};

// Creates `dir` with owner-only access; missing parents are created with default permissions.
// With IfExists::Fail an existing entry at `dir` (folder, file or link) is an error, so a name
// prepared by someone else is never adopted.
std::error_code create_private_dir(const std::filesystem::path& dir,
                                   IfExists if_exists = IfExists::Accept);

namespace platform {
// The folder itself, its parent being there; one implementation file per platform.
std::error_code make_private_dir(const std::filesystem::path& dir, IfExists if_exists);
}  // namespace platform

}  // namespace zelq
