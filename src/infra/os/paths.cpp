/*
 * Implements the portable location functions by asking paths::platform for the system-specific
 * parts (data base, temporary, runtime and cache folders, user suffix, installed app, resource
 * folder) and joining fixed names onto them. Paths under the resource folder come through
 * resources_of, which turns the AppHandle lookup's error into an uncoded failure. Paths under the
 * data base fall back to "." when there is no base, except sessions_dir, which returns nothing.
 */
#include "infra/os/paths.hpp"

#include "domain/text.hpp"
#include "infra/os/app_folder.hpp"
#include "infra/os/paths_platform.hpp"
#include "infra/os/private_dir.hpp"

namespace zelq::paths {

std::optional<fs::path> app_data_base() {
  return platform::app_data_base();
}

fs::path data_file() {
  // With base /home/u/.local/share this gives /home/u/.local/share/ZELQ TV INSTALL/tv.json.
  return app_data_base().value_or(fs::path(".")) / data_folder_name / "tv.json";
}

std::string to_text(const fs::path& path) {
  // u8string() is already UTF-8 on Windows; on POSIX the native bytes may be anything.
  const auto u8 = path.u8string();
  // The char8_t bytes are viewed as char without conversion, so that lossy_utf8 can replace any
  // invalid sequence.
  return lossy_utf8(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
}

fs::path strip_verbatim(const fs::path& path) {
  const std::string text = to_text(path);
  constexpr std::string_view verbatim = R"(\\?\)";
  constexpr std::string_view verbatim_unc = R"(\\?\UNC\)";
  std::string_view view = text;
  // A verbatim network path also starts with "\\?\", so it must be excluded here: cutting four
  // characters from it would leave "UNC\server\...". For example, "\\?\C:\app\resources" becomes
  // "C:\app\resources".
  if (view.starts_with(verbatim) && !view.starts_with(verbatim_unc)) view.remove_prefix(4);
  // The result is rebuilt from UTF-8 bytes, so the text is read the same way on every platform.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(view.data()), view.size()));
}

namespace {

// The resource folder; its lookup's failure reaches the page as it is.
result<fs::path> resources_of(const AppHandle& app) {
  auto resources = app.resource_dir();
  if (!resources) return std::unexpected(uncoded(std::move(resources.error())));
  return std::move(*resources);
}

}  // namespace

result<ToolRuntime> webos_tools(const AppHandle& app) {
  auto resources = resources_of(app);
  if (!resources) return std::unexpected(std::move(resources.error()));
  // Here and in samsung_dir the prefix is stripped; payload_dir keeps the path as the lookup gave
  // it.
  const fs::path dir = strip_verbatim(*resources) / "runtime";
  return ToolRuntime{
      .node = dir / "node",
      .cli_bin = dir / "node_modules" / "@webos-tools" / "cli" / "bin",
  };
}

result<fs::path> payload_dir(const AppHandle& app) {
  auto resources = resources_of(app);
  // The failed expected already has the return type, so it is passed on unchanged.
  if (!resources) return resources;
  return *resources / "payload";
}

result<fs::path> samsung_dir(const AppHandle& app) {
  auto resources = resources_of(app);
  if (!resources) return resources;
  return strip_verbatim(*resources) / "samsung";
}

fs::path samsung_data_dir() {
  return app_data_base().value_or(fs::path(".")) / data_folder_name / "samsung";
}

std::optional<fs::path> sessions_dir() {
  auto base = app_data_base();
  if (!base) return std::nullopt;
  return *base / data_folder_name / "Sessions";
}

fs::path temp_dir() {
  return platform::temp_dir();
}

PrivateTempPlaces private_temp_places() {
  const std::string name(config::package_name);
  PrivateTempPlaces places{.shared = platform::temp_dir() / private_temp_name()};
  // runtime_dir only reports the variable. The ownership and permission check happens here, so a
  // runtime folder that fails is_private_dir leaves `runtime` empty, and take_private_temp_dir
  // then uses `shared`.
  if (const auto runtime = platform::runtime_dir(); runtime && is_private_dir(*runtime))
    places.runtime = *runtime / name;
  if (const auto cache = platform::cache_dir()) places.fallback = *cache / name;
  return places;
}

std::string private_temp_name() {
  // On POSIX, for effective user id 1000, this gives "zelq-tv-install-1000".
  return std::string(config::package_name) + platform::user_suffix();
}

std::expected<fs::path, std::string> shipped_resource_dir() {
  return platform::shipped_resource_dir();
}

InstalledApp installed_app() {
  return platform::installed_app();
}

InstalledApp self_contained_folder(const fs::path& exe) {
  const fs::path folder = exe.parent_path();
  // An empty exe, such as one from a failed link read, gives an empty app_dir, meaning there is
  // nothing to update.
  if (exe.empty() || !app_folder::check_listed(folder, app_folder::Role::Installed)) return {};
  fs::path app_dir = folder;
  if (const auto original = app_folder::original_name(folder.filename().string())) {
    app_dir = folder.parent_path() / *original;
    std::error_code ec;
    // symlink_status makes a link at the original name count as present without following it.
    if (fs::exists(fs::symlink_status(app_dir, ec))) return {};  // another copy is in place
  }
  return InstalledApp{.app_dir = std::move(app_dir), .executable = exe.filename().string()};
}

}  // namespace zelq::paths
