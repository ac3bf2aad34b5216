/*
 * Makes an owner-only session folder with an unguessable name. create() finds the sessions folder
 * and hands it to in_dir, which readies the parent, draws a UUID and has OwnedPath create the
 * folder. env() points a child's home variables there.
 */
#include "infra/os/session_workspace.hpp"

#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"
#include "infra/os/uuid.hpp"

namespace zelq {

namespace fs = std::filesystem;

std::expected<SessionWorkspace, std::string> SessionWorkspace::create() {
  const auto parent = paths::sessions_dir();
  if (!parent) return std::unexpected(std::string("no hay carpeta de datos de usuario"));
  return in_dir(*parent);
}

std::expected<SessionWorkspace, std::string> SessionWorkspace::in_dir(const fs::path& parent,
                                                                      std::string_view prefix) {
  if (auto ec = create_private_dir(parent)) return std::unexpected(ec.message());
  const auto uuid = uuid_v4();
  // When the random source fails, the workspace fails too; no weaker name is tried.
  if (!uuid) return std::unexpected(uuid.error());
  auto folder = OwnedPath::create(parent / (std::string(prefix) + *uuid), OwnedPath::Kind::Folder);
  if (!folder) return std::unexpected(folder.error());
  return SessionWorkspace(std::move(*folder));
}

EnvPairs SessionWorkspace::env() const {
  const std::string text = paths::to_text(path());
  return {{"APPDATA", text}, {"HOME", text}, {"USERPROFILE", text}};
}

}  // namespace zelq
