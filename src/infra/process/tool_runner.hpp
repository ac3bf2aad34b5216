// The one way the program runs an outside tool (the LG webOS tools, the Samsung tool): started
// directly with the inherited environment plus overrides, both outputs read while it runs, its
// standard-error lines shown to the caller as they come, and limits on how long it may take. The
// tool and everything in its process group are killed whenever a run ends with them alive.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "infra/process/child_process.hpp"

namespace zelq {

// Why a run ended without an exit status to report.
enum class RunError {
  CannotStart,  // the program could not be started; the detail is the system's error text
  TimedOut,     // the overall limit passed
  Stalled,      // no recognised progress line within the first-progress limit
  Io,           // reading the output or waiting for the exit failed; the detail says why
};

struct RunFailure {
  RunError error;
  std::string detail;  // the system's error text (os_error_text), for CannotStart and Io

  bool operator==(const RunFailure&) const = default;
};

// The texts the page sees for a run that failed this way: "No se pudo iniciar el proceso: ...",
// "Tiempo de espera agotado", "Fallo del proceso: ..." (Stalled has no text of its own: its
// caller names it).
std::string run_failure_text(const RunFailure& failure);

struct ToolLimits {
  std::chrono::milliseconds overall;  // the whole run, from the start
  // The run ends Stalled unless the line callback recognised a line by then.
  std::optional<std::chrono::milliseconds> first_progress = std::nullopt;
  // After the exit, reading ends after this much silence (a child of the tool may hold the
  // pipes open); without it, reading goes on to the end of both outputs.
  std::optional<std::chrono::milliseconds> drain_idle = std::nullopt;
};

// A question a tool asks on its standard output, and the answer it is given on its standard
// input once the question appears (its input then ends). Tools that ask for a secret get it this
// way rather than as an argument, which every local user could read while the tool runs.
struct Prompt {
  std::string question;
  std::string answer;
};

// Each output as printed, whole up to 2 MiB; a longer one keeps its first and its last MiB
// (cut back to whole lines) and counts what it left out (CappedOutput).
struct ToolOutput {
  std::string out;  // standard output
  std::string err;  // standard error
  ExitStatus exit;
  std::uint64_t out_dropped = 0;  // bytes of standard output read but not kept
  std::uint64_t err_dropped = 0;
};

// Called with each standard-error line as it arrives (decoded as UTF-8 with invalid bytes as
// U+FFFD, without its LF or CR LF, trimmed of Unicode white space; a line longer than 64 KiB
// comes as its first 64 KiB); true means a recognised progress line, which disarms the
// first-progress limit for good. On the run's strand; must not block.
using LineCallback = std::function<bool(std::string_view line)>;

// Runs `program` with `args` and `env` set on top of the inherited environment. Standard input
// is the null device unless `prompt` is given. A non-zero exit is an outcome, not a failure. The
// runtime serves other tasks while this waits.
boost::asio::awaitable<std::expected<ToolOutput, RunFailure>> run_tool(
    std::filesystem::path program, std::vector<std::string> args, EnvPairs env, ToolLimits limits,
    LineCallback on_line = {}, std::optional<Prompt> prompt = std::nullopt);


}  // namespace zelq
