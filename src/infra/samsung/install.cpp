/*
 * Drives a Samsung install through the tool in two to four runs: install, and only on a
 * certificate conflict one uninstall and a second install, then a listing of installed apps to
 * confirm. Progress lines of the install runs become stage names through stage_of. Failures are
 * built by run_err, or by classify with last_error as the detail. Stages go out as Validating,
 * then whatever the lines announce, then Completed.
 */
#include "infra/samsung/install.hpp"

#include <vector>

#include "domain/text.hpp"
#include "domain/tv_apps.hpp"
#include "infra/os/paths.hpp"

namespace zelq::samsung {

namespace asio = boost::asio;

namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Output showing the TV already holds the app under another signing certificate; only this case
// earns the uninstall and retry in install.
bool is_certificate_conflict(std::string_view output) {
  const std::string lower = ascii_lower(output);
  return contains(lower, "different certificate") || contains(lower, "author certificate not match")
         || contains(lower, "allow-remove");
}

Failure classified(std::string_view output) {
  return fail(classify(output), last_error(output));
}

}  // namespace

bool valid_ip(std::string_view address) {
  const std::string_view text = trim_unicode(address);
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    std::string_view part =
        text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty() || part.size() > 3) return false;
    std::string_view digits = part.front() == '+' ? part.substr(1) : part;
    if (digits.empty()) return false;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

// Rules are checked in this order and the first match wins; the returned names are string
// literals, so the views stay valid after the line is gone.
std::optional<std::string_view> stage_of(std::string_view line) {
  const std::string lower = ascii_lower(line);
  if (contains(lower, "sign-in is needed") || contains(lower, "opening the browser"))
    return "Login";
  // Before the Authorizing rule: a "re-signing" line contains "signing".
  if (contains(lower, "re-signing") || lower.starts_with("installing on tv")) return "Installing";
  if (contains(lower, "generating") || contains(lower, "posting to samsung")
      || contains(lower, "exporting pfx") || contains(lower, "signing"))
    return "Authorizing";
  if (contains(lower, "launching")) return "Launching";
  return std::nullopt;
}

asio::awaitable<result<>> confirm(const SamsungCli& cli, std::string address,
                                  StageNameCallback on_stage, InstallLimits limits) {
  const std::vector<std::string> args = {"installed", "--tv", address};
  const LineCallback no_progress = [](std::string_view) { return false; };
  auto output = co_await cli.run(args, limits.confirm, std::nullopt, no_progress);
  // A confirmation that itself fails is skipped: the install did succeed.
  if (output && output->success
      && !contains(output->stdout_text + output->stderr_text, samsung_app_id)) {
    // The application may be in the lines that were not kept.
    if (output->stdout_cut || output->stderr_cut)
      co_return std::unexpected(fail(FailureCode::E_S_INSTALL, installed_list_too_long));
    co_return std::unexpected(
        fail(FailureCode::E_S_INSTALL, "la app no aparece en la TV despues de instalar"));
  }
  on_stage("Completed");
  co_return result<>{};
}

asio::awaitable<result<>> install(const SamsungCli& cli, std::filesystem::path package,
                                  std::string address, StageNameCallback on_stage,
                                  InstallLimits limits) {
  if (!valid_ip(address)) co_return std::unexpected(fail(FailureCode::E_BAD_IP));
  // The check ran on the raw text; the tool gets the trimmed address, which is also used for the
  // uninstall and the confirmation.
  const std::string tv(trim_unicode(address));
  on_stage("Validating");

  const std::vector<std::string> install_args = {
      "install", paths::to_text(package), "--tv", tv, "--launch", "-y"};
  // The reference to on_stage stays valid because the parameter lives in the coroutine frame
  // across every run; the answer tells the runner whether the line announced a stage, while the
  // other runs pass callbacks that always answer false.
  const LineCallback progress = [&on_stage](std::string_view line) {
    const auto stage = stage_of(line);
    if (stage) on_stage(*stage);
    return stage.has_value();
  };
  const std::optional<std::chrono::milliseconds> stall = limits.first_progress;
  auto first = co_await cli.run(install_args, limits.install, stall, progress);
  // A run that did not exit (stalled before its first progress, timed out, or could not start)
  // ends the install here with no retry.
  if (!first) co_return std::unexpected(run_err(first.error()));
  if (first->success) co_return co_await confirm(cli, tv, on_stage, limits);

  const std::string first_output = first->stdout_text + first->stderr_text;
  if (!is_certificate_conflict(first_output)) co_return std::unexpected(classified(first_output));

  // The television holds a copy signed with another certificate: remove it, whatever that
  // answers, and install once more. The second attempt is judged on its own.
  const std::vector<std::string> uninstall_args = {"uninstall", std::string(samsung_app_id), "--tv",
                                                   tv};
  const LineCallback no_progress = [](std::string_view) { return false; };
  // The uninstall's outcome is ignored, even a failure to run at all.
  co_await cli.run(uninstall_args, limits.uninstall, std::nullopt, no_progress);

  auto second = co_await cli.run(install_args, limits.install, stall, progress);
  if (!second) co_return std::unexpected(run_err(second.error()));
  if (second->success) co_return co_await confirm(cli, tv, on_stage, limits);
  // A second failure is classified even if it is again a certificate conflict: there is no third
  // attempt.
  co_return std::unexpected(classified(second->stdout_text + second->stderr_text));
}

}  // namespace zelq::samsung
