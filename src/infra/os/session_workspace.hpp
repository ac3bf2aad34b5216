// The throw-away folder of one install: the webOS tools get it as their home, and it holds the
// television's private key and the tools' device file (with the passphrase in the clear) until
// the install ends; a Samsung install keeps its downloaded package in one. Owner-only, locked
// while in use (OwnedPath), and removed with everything in it on every way out.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "infra/os/owned_path.hpp"
#include "infra/process/child_process.hpp"

namespace zelq {

class SessionWorkspace {
 public:
  // A new session folder below base/ZELQ TV INSTALL/Sessions; fails without a base folder.
  static std::expected<SessionWorkspace, std::string> create();

  // A new folder named `prefix` and a fresh UUID in `parent`. `parent` and the folder are
  // created owner-only; an entry already at the folder's name is an error, never reused.
  static std::expected<SessionWorkspace, std::string> in_dir(const std::filesystem::path& parent,
                                                             std::string_view prefix = {});

  // The folder is removed when the workspace goes; a failure to remove is ignored.
  const std::filesystem::path& path() const { return m_folder.path(); }

  // APPDATA, HOME and USERPROFILE, in that order, each set to the folder.
  EnvPairs env() const;

 private:
  explicit SessionWorkspace(OwnedPath folder) : m_folder(std::move(folder)) {}
  OwnedPath m_folder;
};

}  // namespace zelq
