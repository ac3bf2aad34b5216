// The LG install pipeline: check the request, register the television with the webOS tools in
// a throw-away session, fetch its key, install (once more after a removal if needed) and
// launch. Each stage is reported as it starts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"
#include "domain/install_stage.hpp"
#include "infra/os/paths.hpp"
#include "infra/process/child_process.hpp"

namespace zelq::installer {

struct InstallRequest {
  std::string ip;          // as received, not yet trimmed
  std::string passphrase;  // as received, never trimmed
};

// Dotted-decimal IPv4 (no leading zeros) in 10/8, 172.16/12 or 192.168/16.
bool is_private_ipv4(std::string_view address);

// Exactly six ASCII letters or digits.
bool is_valid_passphrase(std::string_view passphrase);

// Called with each stage as the pipeline reaches it; on the command's task; must not block.
using StageCallback = std::function<void(InstallStage)>;

// Fetches the television's key with ares-novacom into the session whose tool environment is
// `env`. The passphrase is the answer to the tool's question, never an argument (which every
// local user could read while the tool runs), and is masked in every text. Failure:
// E_PASSPHRASE with the tool's text.
boost::asio::awaitable<result<>> fetch_key(paths::ToolRuntime runtime, EnvPairs env,
                                           std::string passphrase);

// Failures: E_BAD_IP, E_BAD_PASSPHRASE, E_WORKSPACE (no detail), E_CONNECT, and E_RUNTIME,
// E_PASSPHRASE, E_INSTALL, E_LAUNCH with the failing tool's text.
boost::asio::awaitable<result<>> run_install(paths::ToolRuntime runtime, InstallRequest request,
                                             std::filesystem::path package, StageCallback on_stage);

}  // namespace zelq::installer
