/*
 * Records and reports LG Developer Mode renewals. remember_renewal writes an outcome to
 * devmode.json with the current time, and renewal_event shapes the page's payload. devmode_renewal
 * reads what is stored for an ip. renew_devmode runs a renewal through the webOS tools and answers
 * with the time its callback recorded.
 */
#include <chrono>

#include "commands/command_bodies.hpp"
#include "commands/devmode_memory.hpp"
#include "domain/rfc3339.hpp"
#include "infra/devmode_file.hpp"
#include "infra/lg/install_pipeline.hpp"

namespace zelq::commands {

std::string remember_renewal(std::string_view ip, const DevmodeExtension& outcome) {
  // Floored to whole seconds, so the moment stored and the RFC 3339 string returned are the same
  // instant with no fraction.
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  (void)devmode_file::remember(devmode_file::location(), ip, outcome, now);
  return format_rfc3339(now);
}

json::Json renewal_event(const DevmodeExtension& outcome, const std::string& at) {
  if (outcome) return json::Json{{"renewed", true}, {"at", at}};
  return json::Json{{"renewed", false}, {"detail", outcome.error()}};
}

Reply devmode_renewal(std::string ip) {
  return json::Json(devmode_file::load(devmode_file::location(), ip));
}

boost::asio::awaitable<Reply> renew_devmode(Services services, std::string ip,
                                            std::string passphrase) {
  auto tools = paths::webos_tools(*services.app);
  if (!tools) co_return std::unexpected(std::move(tools.error()));
  std::string at;
  // Captures at and ip by reference; both live in the coroutine frame across the co_await. If the
  // callback never runs, the answer is {"renewed_at": ""}.
  lg::RenewalCallback on_renewal = [&](const DevmodeExtension& outcome) {
    at = remember_renewal(ip, outcome);
  };
  lg::InstallRequest request{ip, std::move(passphrase)};
  auto renewed =
      co_await lg::run_renewal(std::move(*tools), std::move(request), std::move(on_renewal));
  if (!renewed) co_return std::unexpected(std::move(renewed.error()));
  co_return json::Json{{"renewed_at", at}};
}

}  // namespace zelq::commands
