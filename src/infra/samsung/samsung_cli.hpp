// The Samsung tool of one command call: where it is and where it keeps its own data.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "infra/app_handle.hpp"

namespace zelq::samsung {

struct SamsungCli {
  std::filesystem::path tool_path;  // resources/samsung/apps2samsung-cli-x64
  std::filesystem::path data_dir;   // the tool's data folder, created by `samsung_cli`
};

// Finds the tool and creates its data folder, owner-only because the tool keeps signing
// certificates and sign-in data there. Failures: the resource lookup's text, or "E_WORKSPACE".
std::expected<SamsungCli, std::string> samsung_cli(const AppHandle& app);

}  // namespace zelq::samsung
