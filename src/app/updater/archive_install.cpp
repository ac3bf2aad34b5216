#include "app/updater/archive_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/updater/link_check.hpp"
#include "app/updater/self_updater.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/os/uuid.hpp"
#include "infra/package_archive/package_archive.hpp"

namespace zelq::app::updater {

namespace fs = std::filesystem;
using Result = std::expected<void, UpdateFailure>;

namespace {

Result failure(UpdateFault kind, std::string text) {
  return std::unexpected(update_failure(kind, "update package: " + std::move(text)));
}

// A relative path that stays inside its root, looked at without touching the disk.
bool stays_inside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  int depth = 0;
  for (const auto& part : relative) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return true;
}

// Whether a path below `root` goes through a symbolic link on its way (no link is followed).
bool passes_a_link(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (const auto& part : relative) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec))) return true;
  }
  return false;
}

struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

// What libarchive reads from: the package, and why it could not be read, if it could not.
struct Source {
  VerifiedPackage& package;
  std::optional<UpdateFailure> unreadable = std::nullopt;
};

// libarchive's reader: the package's next piece, through the handle that was verified.
la_ssize_t read_piece(archive* a, void* source, const void** buffer) {
  auto& from = *static_cast<Source*>(source);
  auto piece = from.package.next();
  if (!piece) {
    archive_set_error(a, EIO, "%s", piece.error().detail.c_str());
    from.unreadable = std::move(piece.error());
    return -1;
  }
  *buffer = piece->data();
  return static_cast<la_ssize_t>(piece->size());
}

// Unpacks the package into `into`, which is the working folder: libarchive is given each entry's
// own relative name, so that its guards judge exactly the names ours judged. What it unpacks
// counts only once the package's finish() agrees.
Result unpack(VerifiedPackage& package, const fs::path& into) {
  Source source{package};
  const package_archive::Reader in = package_archive::new_reader();
  // The package's own file failing is not the package's fault.
  const auto read_failure = [&] {
    return failure(source.unreadable ? UpdateFault::Storage : UpdateFault::Unpack,
                   package_archive::error_of(in.get()));
  };
  if (archive_read_open(in.get(), &source, nullptr, read_piece, nullptr) != ARCHIVE_OK)
    return read_failure();
  std::unique_ptr<archive, WriterCloser> out(archive_write_disk_new());
  const auto write_failure = [&] {
    return failure(UpdateFault::Unpack, package_archive::error_of(out.get()));
  };
  // libarchive's own guards too, behind ours.
  archive_write_disk_set_options(
      out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
  archive_entry* entry = nullptr;
  int rc = 0;
  while ((rc = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
    const fs::path name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    if (!stays_inside(name))
      return failure(UpdateFault::BadPackage, "entry outside the folder: " + name.string());
    const auto type = archive_entry_filetype(entry);
    // tar gives a hard link without data of its own no type: it is the earlier entry it names.
    const bool data_less_hard_link = type == 0 && archive_entry_hardlink(entry) != nullptr;
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK && !data_less_hard_link)
      return failure(UpdateFault::BadPackage, "special file: " + name.string());
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || !stays_inside(name.parent_path() / target))
        return failure(UpdateFault::BadPackage,
                       "link pointing outside the folder: " + name.string());
    }
    if (const char* hard = archive_entry_hardlink(entry)) {
      if (!stays_inside(hard) || passes_a_link(into, hard))
        return failure(UpdateFault::BadPackage,
                       "link pointing outside the folder: " + name.string());
    }
    // The program's files run as the user: no set-id or sticky bits, nobody else may write them.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return write_failure();
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while ((rc = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return write_failure();
    }
    if (rc != ARCHIVE_EOF) return read_failure();
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return write_failure();
  }
  if (rc != ARCHIVE_EOF) return read_failure();
  if (archive_write_close(out.get()) != ARCHIVE_OK) return write_failure();
  return {};
}

// The folder to install: the unpacked folder, or the one folder of it that the package's rule
// names (package_archive::installed_folder).
fs::path application_root(const fs::path& unpacked) {
  std::vector<package_archive::TopEntry> top;
  std::error_code ec;
  for (auto it = fs::directory_iterator(unpacked, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::error_code kind_ec;
    top.push_back({.name = it->path().filename().string(),
                   .folder = it->is_directory(kind_ec) && !it->is_symlink(kind_ec)});
  }
  if (ec) return unpacked;
  const auto folder = package_archive::installed_folder(top);
  return folder ? unpacked / *folder : unpacked;
}

// Runs `work` on a thread of its own whose working folder is `dir`, and waits for it; the
// process's working folder, which other threads use, stays as it is.
Result run_in_folder(const fs::path& dir, const std::function<Result()>& work) {
  Result result;
  std::thread([&] {
    if (const std::error_code ec = enter_folder_alone(dir)) {
      result = std::unexpected(update_failure(UpdateFault::System, ec.message()));
      return;
    }
    try {
      result = work();
    } catch (const std::exception& e) {  // nothing may leave a thread of its own
      result = std::unexpected(update_failure(UpdateFault::System, e.what()));
    }
  }).join();
  return result;
}

}  // namespace

Result install_archive(VerifiedPackage& package, const fs::path& app_dir,
                       std::string_view executable, app_folder::Check own_folder) {
  // A folder that is not provably the program's own may hold anything of the user's: the swap
  // would take all of it away.
  if (auto own = own_folder(app_dir, app_folder::Role::Installed); !own)
    return std::unexpected(update_failure(
        UpdateFault::NotOwnFolder,
        app_dir.string() + " is not the program's own folder: " + own.error().message()));
  // Whatever happens from here, nothing half-unpacked stays behind: the folder goes with
  // `owned`, or, if this process is killed, with the next start's sweep.
  const auto uuid = uuid_v4();
  if (!uuid) return failure(UpdateFault::System, uuid.error());
  auto owned =
      OwnedPath::create(app_dir.parent_path() / (app_dir.filename().string() + ".update-" + *uuid),
                        OwnedPath::Kind::Folder);
  if (!owned) return failure(UpdateFault::System, owned.error());
  const fs::path staging = owned->path();
  std::error_code canonical_error;
  const fs::path real_staging = fs::canonical(staging, canonical_error);
  if (canonical_error) return failure(UpdateFault::System, canonical_error.message());
  auto unpacked = run_in_folder(real_staging, [&] { return unpack(package, real_staging); });
  if (!unpacked) return unpacked;
  // Whatever was unpacked goes with `owned` unless it came from the bytes that were verified.
  if (auto same = package.finish(); !same)
    return failure(same.error().kind, std::move(same.error().detail));

  // Judged on the folder that is installed, which may be one level below the unpacked one.
  const fs::path root = application_root(staging);
  if (auto escaping = first_escaping_link(root))
    return failure(UpdateFault::BadPackage,
                   "link pointing outside the folder: " + escaping->string());
  // A package whose program cannot start must not replace one that can.
  std::error_code ec;
  const fs::file_status program = fs::symlink_status(root / executable, ec);
  if (!fs::is_regular_file(program))
    return failure(UpdateFault::BadPackage, "no " + std::string(executable) + " in the package");
  if ((program.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return failure(UpdateFault::BadPackage, std::string(executable) + " is not executable");
  if (auto own = own_folder(root, app_folder::Role::Package); !own)
    return failure(UpdateFault::BadPackage, own.error().message());
  // The unpacked folder was made owner-only while it was being filled; the application folder
  // keeps the usual permissions.
  fs::permissions(root,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                      | fs::perms::others_read | fs::perms::others_exec,
                  ec);
  if (auto swapped = swap_folders(root, app_dir); !swapped)
    return std::unexpected(update_failure(UpdateFault::System, std::move(swapped.error())));
  return {};  // the old version, now at `root` inside `staging`, goes with `owned`
}

// The package is an archive of the application folder (Linux) or of the bundle (macOS,
// .app.tar.gz), replaced the same way.
Result install_package(VerifiedPackage& package, const SelfUpdaterSettings& s) {
  return install_archive(package, s.app_dir, s.executable, own_folder_check);
}

}  // namespace zelq::app::updater
