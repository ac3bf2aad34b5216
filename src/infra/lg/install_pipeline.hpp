// The LG install pipeline: check the request, register the television with the webOS tools in
// a throw-away session, fetch its key, install (once more after a removal if needed) and
// launch. Each stage is reported as it starts.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "domain/install_failure.hpp"
#include "domain/install_stage.hpp"
#include "infra/process/child_process.hpp"
#include "infra/os/paths.hpp"
#include "infra/process/process_runner.hpp"

namespace zelq::installer {

struct InstallRequest {
  std::string ip;          // as received, not yet trimmed
  std::string passphrase;  // as received, never trimmed
};

// Every webOS tool run may take this long.
inline constexpr std::chrono::seconds tool_timeout{90};
// The television's developer-mode service must accept a connection within this time.
inline constexpr std::chrono::seconds probe_timeout{6};
inline constexpr unsigned short developer_port = 9922;

// Runs one webOS tool (`cli_bin`/`tool`.js) with the shipped Node, under tool_timeout, answering
// `prompt` when given.
boost::asio::awaitable<std::expected<std::string, std::string>> ares(
    const paths::ToolRuntime& runtime, std::string_view tool, std::vector<std::string> args,
    EnvPairs env, std::vector<std::string> secrets, std::optional<Prompt> prompt = std::nullopt);

// Dotted-decimal IPv4 (no leading zeros) in 10/8, 172.16/12 or 192.168/16.
bool is_private_ipv4(std::string_view address);

// Exactly six ASCII letters or digits.
bool is_valid_passphrase(std::string_view passphrase);

// Called with each stage as the pipeline reaches it; on the command's task; must not block.
using StageCallback = std::function<void(InstallStage)>;

boost::asio::awaitable<std::expected<void, InstallFailure>> run_install(
    paths::ToolRuntime runtime, InstallRequest request, std::filesystem::path package,
    StageCallback on_stage);

}  // namespace zelq::installer
