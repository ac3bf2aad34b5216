// The Samsung tool of one command call: where it is, where it keeps its own data, and how it is
// run, with its progress lines streamed as they come.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"
#include "infra/process/tool_runner.hpp"
#include "infra/runtime/app_handle.hpp"

namespace zelq::samsung {

struct RunOutput {
  std::string stdout_text;  // every standard-output line, each followed by LF
  std::string stderr_text;  // every standard-error line, each followed by LF
  bool success = false;     // the exit status was obtained and it is a normal exit with 0
  // The output was longer than the runner keeps (ToolOutput): its middle lines are missing, and
  // a document in it cannot be read.
  bool stdout_cut = false;
  bool stderr_cut = false;

  bool operator==(const RunOutput&) const = default;
};

// After the tool exits, lines are still collected until this much silence.
inline constexpr std::chrono::milliseconds drain_idle{700};

struct SamsungCli {
  std::filesystem::path tool_path;  // resources/samsung/apps2samsung-cli-x64
  std::filesystem::path data_dir;   // the tool's data folder, created by `samsung_cli`

  // "--data-dir" and the data folder, appended to every call.
  std::vector<std::string> base_args() const;

  // Runs the tool with `args` and the base arguments. The overall `limit` covers everything;
  // `stall_limit`, when given, ends the run Stalled unless `on_line` recognised a standard-error
  // line by then. The tool and its process group are killed whenever the run ends with them
  // alive; on a run failure nothing of the output is returned.
  boost::asio::awaitable<std::expected<RunOutput, RunFailure>> run(
      std::vector<std::string> args, std::chrono::milliseconds limit,
      std::optional<std::chrono::milliseconds> stall_limit, LineCallback on_line) const;
};

// Finds the tool and creates its data folder, owner-only because the tool keeps signing
// certificates and sign-in data there. Failures: the resource lookup's (uncoded), or
// E_WORKSPACE.
result<SamsungCli> samsung_cli(const AppHandle& app);

}  // namespace zelq::samsung
