// Installing on a Samsung television through the tool: progress lines become stages, a
// certificate conflict gets one uninstall and one more try, a failure is classified from the
// output, and a success is confirmed by asking the tool what is installed.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "domain/failure.hpp"
#include "infra/samsung/failure.hpp"
#include "infra/samsung/samsung_cli.hpp"

namespace zelq::samsung {

struct InstallLimits {
  std::chrono::milliseconds install{600'000};
  std::chrono::milliseconds first_progress{60'000};
  std::chrono::milliseconds uninstall{90'000};
  std::chrono::milliseconds confirm{60'000};
};

// Stage names as they are sent to the page; on the command's task; must not block.
using StageNameCallback = std::function<void(std::string_view stage)>;

// Four dot-separated decimal numbers 0-255 of 1-3 characters (leading zeros and one leading
// "+" accepted), white space around allowed; no range restriction.
bool valid_ip(std::string_view address);

// The stage a trimmed standard-error line announces, if any.
std::optional<std::string_view> stage_of(std::string_view line);

// Failures: E_BAD_IP (no detail), E_RUNTIME, E_S_NOTV, E_S_LOGIN, E_S_CERT and E_S_INSTALL.
boost::asio::awaitable<result<>> install(const SamsungCli& cli, std::filesystem::path package,
                                         std::string address, StageNameCallback on_stage,
                                         InstallLimits limits = {});

// The detail of E_S_INSTALL when the list of installed applications was longer than the runner
// keeps and the application is not in what was kept: its absence cannot be told.
inline constexpr std::string_view installed_list_too_long =
    "lista de apps de la TV demasiado larga para comprobarla";

// Asks the tool what is installed: E_S_INSTALL when the application is not there; a
// confirmation that itself fails is skipped.
boost::asio::awaitable<result<>> confirm(const SamsungCli& cli, std::string address,
                                         StageNameCallback on_stage, InstallLimits limits = {});

}  // namespace zelq::samsung
