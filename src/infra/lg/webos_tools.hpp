// How one LG webOS tool runs: its script from the shipped tools folder, run by the shipped Node,
// in the install's session.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "infra/os/paths.hpp"
#include "infra/process/tool_runner.hpp"

namespace zelq::lg {

// Every webOS tool run may take this long.
inline constexpr std::chrono::seconds tool_timeout{90};

// Runs `program` to its end under `timeout`, answering `prompt` when given. Success: the program
// exited with 0; the text is its standard output immediately followed by its standard error
// (each as UTF-8, invalid bytes as U+FFFD), with every secret masked. Failure: the same text for
// any other exit or a signal; the runner's text (run_failure_text) when it could not start, ran
// out of time (it and its process group are killed, output dropped) or could not be read.
boost::asio::awaitable<std::expected<std::string, std::string>> run_webos_tool(
    std::filesystem::path program, std::vector<std::string> args, EnvPairs env,
    std::vector<std::string> secrets, std::chrono::milliseconds timeout,
    std::optional<Prompt> prompt = std::nullopt);

// run_webos_tool() of `cli_bin`/`tool`.js with the shipped Node, under tool_timeout.
boost::asio::awaitable<std::expected<std::string, std::string>> ares(
    const paths::ToolRuntime& runtime, std::string_view tool, std::vector<std::string> args,
    EnvPairs env, std::vector<std::string> secrets, std::optional<Prompt> prompt = std::nullopt);

}  // namespace zelq::lg
