// The LG install pipeline: check the request, register the television with the webOS tools in
// a throw-away session, fetch its key, install (once more after a removal if needed), renew the
// Developer Mode session and launch. Each stage is reported as it starts. The renewal alone, for a
// television the app is already on, is the same pipeline without the install and the launch.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/devmode_renewal.hpp"
#include "domain/failure.hpp"
#include "domain/install_stage.hpp"
#include "infra/os/paths.hpp"
#include "infra/process/child_process.hpp"

namespace zelq::lg {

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

// Called once with what the television answered to the Developer Mode renewal (a refusal carries
// the tool's text as a failure detail); on the command's task; must not block.
using RenewalCallback = std::function<void(const DevmodeExtension&)>;

// Fetches the television's key with ares-novacom into the session whose tool environment is
// `env`. The passphrase is the answer to the tool's question, never an argument (which every
// local user could read while the tool runs), and is masked in every text. Failure:
// E_PASSPHRASE with the tool's text.
boost::asio::awaitable<result<>> fetch_key(paths::ToolRuntime runtime, EnvPairs env,
                                           std::string passphrase);

// Once the package is installed, before Launching, the television is asked to extend its
// Developer Mode session (ares-launch of its Developer Mode app with {"extend":true}) and
// `on_renewal` told its answer; a refusal does not fail the install. Failures: E_BAD_IP,
// E_BAD_PASSPHRASE, E_WORKSPACE (no detail), E_CONNECT, and E_RUNTIME, E_PASSPHRASE, E_INSTALL,
// E_LAUNCH with the failing tool's text.
boost::asio::awaitable<result<>> run_install(paths::ToolRuntime runtime, InstallRequest request,
                                             std::filesystem::path package, StageCallback on_stage,
                                             RenewalCallback on_renewal);

// Renews the Developer Mode session without installing: run_install's checks, session,
// registration, port probe and key fetch (with their failures), then only the renewal, whose
// answer goes to `on_renewal`. No stage is reported. Further failures: E_PASSPHRASE when the
// tools cannot open the key with the passphrase (the television was never asked, so
// `on_renewal` is not called), E_LAUNCH with the tool's text when the television refused.
boost::asio::awaitable<result<>> run_renewal(paths::ToolRuntime runtime, InstallRequest request,
                                             RenewalCallback on_renewal);

}  // namespace zelq::lg
