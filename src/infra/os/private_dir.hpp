// Folders that hold secrets (signing certificates, television keys, a device file with a
// passphrase) are created readable by this user only.
#pragma once

#include <filesystem>
#include <system_error>

namespace zelq {

enum class IfExists {
  Accept,           // an existing folder is taken as it is (a shared parent such as /tmp)
  MakePrivate,      // an existing folder is taken and made owner-only (one of ours, made before)
  AcceptOwnerOnly,  // an existing folder is taken only when is_private_dir (take_private_dir)
  Fail,             // an existing entry is an error
};

// Creates `dir` with owner-only access; missing parents are created with default permissions.
// With IfExists::Fail an existing entry at `dir` (folder, file or link) is an error, so a name
// prepared by someone else is never adopted.
std::error_code create_private_dir(const std::filesystem::path& dir,
                                   IfExists if_exists = IfExists::Accept);

// This user's own folder in a shared one (the temporary folder): `dir` is created owner-only
// when missing (its parent is not: a missing temporary folder is an error), or taken when it is
// already such a folder (is_private_dir). Anything else at its name (a link, a file, another
// user's folder, a folder others may enter) is an error, never used.
std::error_code take_private_dir(const std::filesystem::path& dir);

// True when `dir` is a folder (not a link to one) of the current user's that nobody else can
// enter: what take_private_dir takes.
bool is_private_dir(const std::filesystem::path& dir);

namespace platform {
// The folder itself, its parent being there; one implementation file per platform.
std::error_code make_private_dir(const std::filesystem::path& dir, IfExists if_exists);
}  // namespace platform

}  // namespace zelq
