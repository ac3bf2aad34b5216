// Folders that hold secrets (signing certificates, television keys, a device file with a
// passphrase) are created readable by this user only.
#pragma once

#include <expected>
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

// This user's own folder for temporary packages, work folders and update downloads, taken as
// take_private_dir takes one, from paths::private_temp_places(): the runtime folder's when there
// is one; else the shared temporary folder's, unless someone else holds that name, and then the
// fallback's (its parent made when missing). What is at another user's name is never used or
// changed; anything else at one of ours that is not such a folder is an error.
std::expected<std::filesystem::path, std::error_code> take_private_temp_dir();

namespace platform {
// The folder itself, its parent being there; one implementation file per platform.
std::error_code make_private_dir(const std::filesystem::path& dir, IfExists if_exists);
// Whether something at `path` (not followed, if it is a link) belongs to another user.
bool held_by_another_user(const std::filesystem::path& path);
}  // namespace platform

}  // namespace zelq
