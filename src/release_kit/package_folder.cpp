#include "release_kit/package_folder.hpp"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "config/identity.hpp"
#include "infra/os/app_folder.hpp"
#include "infra/package_archive/package_archive.hpp"
#include "infra/release/update_document.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;
using Result = std::expected<void, PackageFolderFailure>;

namespace {

constexpr std::string_view info_plist = "Contents/Info.plist";

Result failure(PackageFault kind, std::string detail,
               std::optional<app_folder::FolderFailure> folder = std::nullopt) {
  return std::unexpected(PackageFolderFailure{kind, std::move(detail), std::move(folder)});
}

// An entry's path as it lands below the folder it is unpacked in ("./a/" is "a"); nullopt for
// the folder itself and for a path that leaves it (which the updater refuses to unpack anyway).
std::optional<std::vector<std::string>> parts_of(const char* name) {
  if (name == nullptr) return std::nullopt;
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(name).lexically_normal()) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    if (text == ".." || part.has_root_directory()) return std::nullopt;
    parts.push_back(text);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// What the judgement needs of an archive: its top-level entries, what is directly inside each,
// and the text of each small file that may be the folder's mark or Info.plist.
struct Listing {
  std::map<std::string, bool> top;  // name -> whether it unpacks as a folder
  std::map<std::string, std::set<std::string>> inside;
  std::map<std::string, std::string> small_files;  // by path, "a/b"
};

// Whether the file at `parts` may be the mark or the Info.plist of the folder to install, which
// is the archive's top or its single top-level folder.
bool may_be_judged(const std::vector<std::string>& parts) {
  const std::size_t n = parts.size();
  if (parts.back() == config::app_folder_mark) return n <= 2;
  return n >= 2 && n <= 3 && joined({parts[n - 2], parts[n - 1]}) == info_plist;
}

std::expected<std::string, std::string> data_of(archive* in, la_int64_t size) {
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const la_ssize_t got = archive_read_data(in, text.data() + filled, text.size() - filled);
    if (got < 0) return std::unexpected(package_archive::error_of(in));
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return text;
}

std::expected<Listing, std::string> list(std::string_view package) {
  const package_archive::Reader in = package_archive::new_reader();
  if (archive_read_open_memory(in.get(), package.data(), package.size()) != ARCHIVE_OK)
    return std::unexpected(package_archive::error_of(in.get()));
  Listing listing;
  archive_entry* entry = nullptr;
  int rc = 0;
  while ((rc = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
    const auto parts = parts_of(archive_entry_pathname(entry));
    if (!parts) continue;
    const auto type = archive_entry_filetype(entry);
    if (parts->size() == 1)
      listing.top[parts->front()] = type == AE_IFDIR;
    else
      listing.top.emplace(parts->front(), true);
    if (parts->size() >= 2) listing.inside[parts->front()].insert((*parts)[1]);
    if (!may_be_judged(*parts)) continue;
    // As the installer reads them: a link, or a file too large to be a mark, is none. A later
    // entry of the same path replaces an earlier one, as it does on disk.
    const std::string path = joined(*parts);
    listing.small_files.erase(path);
    const la_int64_t size = archive_entry_size(entry);
    if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr || size < 0
        || static_cast<std::uintmax_t>(size) > app_folder::max_mark_size)
      continue;
    auto text = data_of(in.get(), size);
    if (!text) return std::unexpected(text.error());
    listing.small_files.emplace(path, std::move(*text));
  }
  if (rc != ARCHIVE_EOF) return std::unexpected(package_archive::error_of(in.get()));
  return listing;
}

std::optional<std::string_view> text_at(const Listing& listing, const std::string& path) {
  const auto it = listing.small_files.find(path);
  if (it == listing.small_files.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::string PackageFolderFailure::message() const {
  switch (kind) {
    case PackageFault::UnknownPlatform:
      return "no installer is built for " + detail;
    case PackageFault::Unreadable:
      return "update package: " + detail;
    case PackageFault::NotOwnFolder:
      return "update package: " + (folder ? folder->message() : detail);
  }
  return detail;
}

Result check_package_folder(std::string_view package, std::string_view platform) {
  const auto known =
      std::ranges::find(release::update_platforms, platform, &release::UpdatePlatform::key);
  if (known == release::update_platforms.end())
    return failure(PackageFault::UnknownPlatform, std::string(platform));
  const bool bundle = known->suffix.ends_with(".app.tar.gz");
  if (!bundle && !known->suffix.ends_with(".tar.gz")) return {};

  const auto listing = list(package);
  if (!listing) return failure(PackageFault::Unreadable, listing.error());
  // The folder the updater installs.
  std::vector<package_archive::TopEntry> top;
  for (const auto& [name, folder] : listing->top) top.push_back({name, folder});
  std::string root;
  std::vector<std::string> entries;
  if (const auto folder = package_archive::installed_folder(top)) {
    root = *folder + "/";
    const auto inside = listing->inside.find(*folder);
    if (inside != listing->inside.end())
      entries.assign(inside->second.begin(), inside->second.end());
  } else {
    for (const auto& entry : top) entries.push_back(entry.name);
  }

  const app_folder::Verdict verdict =
      bundle
          ? app_folder::judge_bundle(text_at(*listing, root + std::string(info_plist)))
          : app_folder::judge_listed(text_at(*listing, root + std::string(config::app_folder_mark)),
                                     entries, app_folder::Role::Package);
  if (!verdict) return failure(PackageFault::NotOwnFolder, "", verdict.error());
  return {};
}

}  // namespace zelq::release_kit
