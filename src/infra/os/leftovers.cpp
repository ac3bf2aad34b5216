#include "infra/os/leftovers.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "infra/os/app_folder.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/owned_path.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"

namespace zelq {

namespace fs = std::filesystem;

namespace {

// `name` is `prefix`, a UUID, then `suffix`.
bool is_named(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  name.remove_prefix(prefix.size());
  name.remove_suffix(suffix.size());
  return is_uuid_text(name);
}

template <class Match>
void sweep(const fs::path& folder, Match match) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (match(it->path().filename().string())) remove_if_unowned(it->path());
  }
}

}  // namespace

bool is_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void sweep_leftovers(const fs::path& app_dir) {
  if (const auto sessions = paths::sessions_dir())
    sweep(*sessions, [](std::string_view name) { return is_uuid_text(name); });
  // Every place this user's temporary folder may be: a killed run may have chosen another one
  // (another user held the shared name then, or the runtime folder was not set). Each only when
  // it is this user's own: what another user put at its name is theirs.
  const paths::PrivateTempPlaces places = paths::private_temp_places();
  for (const auto& work : {places.runtime, std::optional(places.shared), places.fallback}) {
    if (!work || !is_private_dir(*work)) continue;
    sweep(*work, [](std::string_view name) {
      return is_named(name, "zelq-", ".ipk") || is_named(name, "zelq-sam-", "")
             || is_named(name, "zelq-update-", ".part");  // an update being downloaded
    });
  }
  sweep(paths::temp_dir(), [](std::string_view name) {
    return is_named(name, "zelq-update-", "");  // a Windows update's setup program, once run
  });
  // A small file of the data folder whose replacement a killed run did not finish.
  sweep(paths::data_file().parent_path(), files::is_unfinished_replacement);
  if (!app_dir.empty()) {
    // A kill between an update's two renames leaves no program in place: the old one goes back.
    app_folder::restore_if_missing(app_dir);
    const std::string name = app_dir.filename().string();
    sweep(app_dir.parent_path(), [&](std::string_view entry) {
      return is_named(entry, name + ".update-", "") || app_folder::original_name(entry) == name;
    });
  }
}

}  // namespace zelq
