#include "infra/os/atomic_file.hpp"

#include "infra/os/files.hpp"
#include "infra/os/leftovers.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view temp_suffix = ".tmp";

fs::path temp_beside(const fs::path& file) {
  std::string name(1, '.');  // appended: GCC 12 at -O2 warns wrongly about "." + std::string
  name += file.filename().string();
  name += '.';
  name += new_uuid_v4();
  name += temp_suffix;
  return file.parent_path() / name;
}

// Sets the access of `temp` and puts its bytes on the device, then renames it over `file` and
// puts the rename there too; removes `temp` on any failure. Without the first sync, a power cut
// soon after can leave the new name on an empty or partial file, and the caller's old file lost:
// a replay mark read as "none", a key cut short.
std::expected<void, std::string> put_in_place(const fs::path& temp, const fs::path& file,
                                              Access access) {
  std::error_code ec;
  if (access == Access::Everyone) {
    using fs::perms;
    fs::permissions(
        temp, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, ec);
  }
  std::expected<void, std::string> done = ec ? std::unexpected(ec.message()) : sync_file(temp);
  if (done) done = rename_durably(temp, file);
  if (!done) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return done;
}

}  // namespace

std::expected<void, std::string> replace_file(const fs::path& file, std::string_view bytes,
                                              Access access) {
  const fs::path temp = temp_beside(file);
  auto written = write_new(temp, bytes);  // owner-only until it is complete
  if (!written) return written;
  return put_in_place(temp, file, access);
}

std::expected<void, std::string> replace_with_copy(const fs::path& file, const fs::path& source,
                                                   Access access) {
  const fs::path temp = temp_beside(file);
  std::error_code ec;
  fs::copy_file(source, temp, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return std::unexpected(ec.message());
  }
  if (access == Access::Owner) {
    using fs::perms;
    fs::permissions(temp, perms::owner_read | perms::owner_write, ec);
  }
  return put_in_place(temp, file, access);
}

bool is_unfinished_replacement(std::string_view name) {
  // "." NAME "." UUID ".tmp"
  constexpr std::size_t uuid_size = 36;
  if (!name.starts_with('.') || !name.ends_with(temp_suffix)) return false;
  name.remove_suffix(temp_suffix.size());
  if (name.size() < 1 + 1 + 1 + uuid_size) return false;
  return name[name.size() - uuid_size - 1] == '.'
         && is_uuid_text(name.substr(name.size() - uuid_size));
}

}  // namespace zelq::files
