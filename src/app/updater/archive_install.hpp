// Installing an update package (a .tar.gz of the application folder) over the installed
// folder: unpacked beside it, checked, then swapped in, so that an interrupted install leaves a
// runnable version in place and nothing half-unpacked behind.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/updater/update_failure.hpp"
#include "app/updater/verified_package.hpp"
#include "infra/os/app_folder.hpp"

namespace zelq::app::updater {

// Unpacks the archive `package` next to `app_dir` and puts it in `app_dir`'s place. Refused,
// with nothing changed: an `app_dir` that `own_folder` does not find to be the program's own
// (checked before anything is unpacked), a package whose bytes are not those its check verified
// (VerifiedPackage::finish, before anything unpacked is looked at), a package whose folder is not
// the program's own either (it could never be updated again), an entry that would land outside
// the new folder (an absolute path, "..", a link pointing out), a special file, or a package
// without `executable` at its top. The archive may hold the folder's contents directly or inside
// one top-level folder. The failure's kind says which of these refused it (NotOwnFolder,
// Changed, BadPackage; Unpack when libarchive refused or failed, Storage when the package's file
// could not be read, System when the system failed), and its detail, "update package: ..." but
// for NotOwnFolder, says why.
std::expected<void, UpdateFailure> install_archive(VerifiedPackage& package,
                                                   const std::filesystem::path& app_dir,
                                                   std::string_view executable,
                                                   app_folder::Check own_folder);

// Makes `dir` the working folder of the calling thread alone, for good (Linux: a file-system
// context of its own; macOS: pthread_chdir_np). For a thread made for it.
std::error_code enter_folder_alone(const std::filesystem::path& dir);

// Puts `fresh` in the place of `current` and `current` at `fresh`'s path. Atomic where the
// system can swap two names; otherwise two renames, undone if the second fails.
std::expected<void, std::string> swap_folders(const std::filesystem::path& fresh,
                                              const std::filesystem::path& current);

// What makes a folder the program's own where an update is an archive: the mark of a Linux
// folder (app_folder::check_listed), the identifier of a macOS bundle (app_folder::check_bundle).
// Defined by the platform's updater file; install_package passes it to install_archive.
extern const app_folder::Check own_folder_check;

}  // namespace zelq::app::updater
