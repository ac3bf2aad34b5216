#include "app/updater/archive_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

#include "app/updater/link_check.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::app::updater {

namespace fs = std::filesystem;
using Result = std::expected<void, std::string>;

namespace {

Result failure(std::string text) {
  return std::unexpected("update package: " + std::move(text));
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

struct ReaderCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

// libarchive's description of its last failure; it may have none.
std::string error_of(archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr ? text : "unreadable";
}

Result unpack(const fs::path& file, const fs::path& into) {
  std::unique_ptr<archive, ReaderCloser> in(archive_read_new());
  archive_read_support_filter_gzip(in.get());
  archive_read_support_format_tar(in.get());
  constexpr std::size_t block = 64 * 1024;
  if (archive_read_open_filename(in.get(), file.c_str(), block) != ARCHIVE_OK)
    return failure(error_of(in.get()));
  std::unique_ptr<archive, WriterCloser> out(archive_write_disk_new());
  // libarchive's own guards too, behind ours (entries are given their absolute place below, in
  // a folder whose path holds no link).
  archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                                                | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  archive_entry* entry = nullptr;
  int rc = 0;
  while ((rc = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
    const fs::path name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
    if (!stays_inside(name)) return failure("entry outside the folder: " + name.string());
    const auto type = archive_entry_filetype(entry);
    // tar gives a hard link without data of its own no type: it is the earlier entry it names.
    const bool data_less_hard_link = type == 0 && archive_entry_hardlink(entry) != nullptr;
    if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK && !data_less_hard_link)
      return failure("special file: " + name.string());
    if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || !stays_inside(name.parent_path() / target))
        return failure("link pointing outside the folder: " + name.string());
    }
    if (const char* hard = archive_entry_hardlink(entry)) {
      if (!stays_inside(hard) || passes_a_link(into, hard))
        return failure("link pointing outside the folder: " + name.string());
      archive_entry_copy_hardlink(entry, (into / hard).c_str());
    }
    // The program's files run as the user: no set-id or sticky bits, nobody else may write them.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    archive_entry_copy_pathname(entry, (into / name).c_str());
    if (archive_write_header(out.get(), entry) != ARCHIVE_OK) return failure(error_of(out.get()));
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while ((rc = archive_read_data_block(in.get(), &block, &size, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(out.get(), block, size, offset) != ARCHIVE_OK)
        return failure(error_of(out.get()));
    }
    if (rc != ARCHIVE_EOF) return failure(error_of(in.get()));
    if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) return failure(error_of(out.get()));
  }
  if (rc != ARCHIVE_EOF) return failure(error_of(in.get()));
  if (archive_write_close(out.get()) != ARCHIVE_OK) return failure(error_of(out.get()));
  return {};
}

// The folder to install: the unpacked folder, or its single top-level folder.
fs::path application_root(const fs::path& unpacked) {
  std::error_code ec;
  auto it = fs::directory_iterator(unpacked, ec);
  if (ec || it == fs::directory_iterator()) return unpacked;
  const fs::directory_entry first = *it;
  if (++it == fs::directory_iterator() && first.is_directory() && !first.is_symlink())
    return first.path();
  return unpacked;
}

}  // namespace

Result install_archive(const fs::path& archive, const fs::path& app_dir,
                       std::string_view executable, app_folder::Check own_folder) {
  // A folder that is not provably the program's own may hold anything of the user's: the swap
  // would take all of it away.
  if (auto own = own_folder(app_dir, app_folder::Role::Installed); !own)
    return std::unexpected(app_dir.string() + " is not the program's own folder: " + own.error());
  // Whatever happens from here, nothing half-unpacked stays behind: the folder goes with
  // `owned`, or, if this process is killed, with the next start's sweep.
  auto owned = OwnedPath::create(
      app_dir.parent_path() / (app_dir.filename().string() + ".update-" + new_uuid_v4()),
      OwnedPath::Kind::Folder);
  if (!owned) return failure(owned.error());
  const fs::path staging = owned->path();
  std::error_code canonical_error;
  const fs::path real_staging = fs::canonical(staging, canonical_error);
  if (canonical_error) return failure(canonical_error.message());
  if (auto unpacked = unpack(archive, real_staging); !unpacked) return unpacked;

  // Judged on the folder that is installed, which may be one level below the unpacked one.
  const fs::path root = application_root(staging);
  if (auto escaping = first_escaping_link(root))
    return failure("link pointing outside the folder: " + escaping->string());
  // A package whose program cannot start must not replace one that can.
  std::error_code ec;
  const fs::file_status program = fs::symlink_status(root / executable, ec);
  if (!fs::is_regular_file(program))
    return failure("no " + std::string(executable) + " in the package");
  if ((program.permissions() & fs::perms::owner_exec) == fs::perms::none)
    return failure(std::string(executable) + " is not executable");
  if (auto own = own_folder(root, app_folder::Role::Package); !own) return failure(own.error());
  // The unpacked folder was made owner-only while it was being filled; the application folder
  // keeps the usual permissions.
  fs::permissions(root,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                      | fs::perms::others_read | fs::perms::others_exec,
                  ec);
  if (auto swapped = swap_folders(root, app_dir); !swapped) return swapped;
  return {};  // the old version, now at `root` inside `staging`, goes with `owned`
}

}  // namespace zelq::app::updater
