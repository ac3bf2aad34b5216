/*
 * Makes a fresh folder for one session inside the user's sessions folder, named by a prefix plus a
 * random UUID, and removes it with all its contents when the owner is destroyed. env points the
 * home-folder variables at it, so a child process keeps its files there.
 */
#include "infra/session_workspace.hpp"

#include "infra/paths.hpp"
#include "infra/private_dir.hpp"
#include "infra/uuid.hpp"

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
  fs::path dir = parent / (std::string(prefix) + new_uuid_v4());
  // IfExists::Fail means a name clash is refused and an existing folder is never taken over.
  if (auto ec = create_private_dir(dir, IfExists::Fail)) return std::unexpected(ec.message());
  return SessionWorkspace(std::move(dir));
}

SessionWorkspace::SessionWorkspace(SessionWorkspace&& other) noexcept
    : m_path(std::exchange(other.m_path, {})) {}

SessionWorkspace::~SessionWorkspace() {
  if (m_path.empty()) return;
  std::error_code ignored;
  // Removal errors are ignored because a destructor cannot report them.
  fs::remove_all(m_path, ignored);
}

EnvPairs SessionWorkspace::env() const {
  const std::string text = paths::to_text(m_path);
  return {{"APPDATA", text}, {"HOME", text}, {"USERPROFILE", text}};
}

}  // namespace zelq
