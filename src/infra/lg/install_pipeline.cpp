#include "infra/lg/install_pipeline.hpp"

#include <charconv>

#include "domain/text.hpp"
#include "infra/lg/port_probe.hpp"
#include "infra/lg/webos_cli.hpp"
#include "infra/lg/webos_tools.hpp"
#include "infra/os/session_workspace.hpp"

namespace zelq::lg {

namespace asio = boost::asio;

bool is_private_ipv4(std::string_view address) {
  int parts[4];
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= address.size() || address[at] != '.') return false;
      ++at;
    }
    const std::size_t start = at;
    while (at < address.size() && address[at] >= '0' && address[at] <= '9') ++at;
    const std::size_t len = at - start;
    if (len == 0 || len > 3 || (len > 1 && address[start] == '0')) return false;
    std::from_chars(address.data() + start, address.data() + at, parts[i]);
    if (parts[i] > 255) return false;
  }
  if (at != address.size()) return false;
  return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31)
         || (parts[0] == 192 && parts[1] == 168);
}

bool is_valid_passphrase(std::string_view passphrase) {
  if (passphrase.size() != 6) return false;
  for (char c : passphrase) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

namespace {

// The real tools accept a wrong passphrase when fetching the key and only fail when the SSH
// session decrypts it, in the first tool that logs in (ares-install, or a renewal's ares-launch);
// that output names the cause.
bool says_bad_passphrase(std::string_view output) {
  return ascii_lower(output).find("bad passphrase") != std::string::npos;
}

}  // namespace

asio::awaitable<result<>> fetch_key(paths::ToolRuntime runtime, EnvPairs env,
                                    std::string passphrase) {
  const Args args = get_key_args();
  // The tool asks once it holds the key; what arrives before that question it reads and drops.
  const std::optional<Prompt> answer =
      Prompt{.question = std::string(passphrase_question), .answer = passphrase + "\n"};
  const std::vector<std::string> secrets = {passphrase};
  auto key = co_await ares(runtime, "ares-novacom", args, env, secrets, answer);
  if (!key) co_return std::unexpected(fail(FailureCode::E_PASSPHRASE, key.error()));
  co_return result<>{};
}

namespace {

// A television registered in a session of its own, whose key the tools hold: every tool run
// gets the session's environment and masks the passphrase.
struct TvSession {
  SessionWorkspace workspace;  // removed with the key when the session goes
  EnvPairs env;
  std::vector<std::string> secrets;
};

// What an install and a renewal both do first: check the request, open the session, register
// the television, probe its developer port and fetch its key.
asio::awaitable<result<TvSession>> open_session(const paths::ToolRuntime& runtime,
                                                const InstallRequest& request,
                                                const StageCallback& on_stage) {
  on_stage(InstallStage::Validating);
  const std::string address(trim_unicode(request.ip));
  if (!is_private_ipv4(address)) co_return std::unexpected(fail(FailureCode::E_BAD_IP));
  if (!is_valid_passphrase(request.passphrase))
    co_return std::unexpected(fail(FailureCode::E_BAD_PASSPHRASE));

  auto workspace = SessionWorkspace::create();
  if (!workspace) co_return std::unexpected(fail(FailureCode::E_WORKSPACE));
  EnvPairs env = workspace->env();
  TvSession session{std::move(*workspace), std::move(env), {request.passphrase}};
  // Arguments are named locals: g++ 12 mishandles non-trivial temporaries in co_await
  // expressions.
  const Args setup_args = setup_device_args(address);

  on_stage(InstallStage::Authorizing);
  auto setup =
      co_await ares(runtime, "ares-setup-device", setup_args, session.env, session.secrets);
  if (!setup) co_return std::unexpected(fail(FailureCode::E_RUNTIME, setup.error()));

  if (auto probe = co_await probe_developer_port(address); !probe)
    co_return std::unexpected(std::move(probe.error()));

  if (auto key = co_await fetch_key(runtime, session.env, request.passphrase); !key)
    co_return std::unexpected(std::move(key.error()));
  co_return std::move(session);
}

// Asks the television to extend its Developer Mode session, as the "Extend" button of its
// Developer Mode app does. A refusal carries the tool's whole text.
asio::awaitable<DevmodeExtension> extend_devmode(const paths::ToolRuntime& runtime,
                                                 const TvSession& session) {
  const Args args = extend_devmode_args();
  auto extended = co_await ares(runtime, "ares-launch", args, session.env, session.secrets);
  if (!extended) co_return std::unexpected(std::move(extended.error()));
  co_return DevmodeExtension{};
}

// The renewal's answer as it is told: a refusal's text cut as a failure detail is.
DevmodeExtension told(const DevmodeExtension& extended) {
  if (extended) return {};
  return std::unexpected(failure_detail(extended.error()));
}

}  // namespace

asio::awaitable<result<>> run_install(paths::ToolRuntime runtime, InstallRequest request,
                                      std::filesystem::path package, StageCallback on_stage,
                                      RenewalCallback on_renewal) {
  auto session = co_await open_session(runtime, request, on_stage);  // removed on every way out
  if (!session) co_return std::unexpected(std::move(session.error()));
  auto tool = [&](std::string_view name, const Args& args) {
    return ares(runtime, name, args, session->env, session->secrets);
  };
  const Args install_args = lg::install_args(package);
  const Args remove_args = lg::remove_args();
  const Args launch_args = lg::launch_args();

  on_stage(InstallStage::Installing);
  auto install = co_await tool("ares-install", install_args);
  if (!install) {
    if (says_bad_passphrase(install.error()))
      co_return std::unexpected(fail(FailureCode::E_PASSPHRASE, install.error()));
    co_await tool("ares-install", remove_args);  // its outcome does not matter
    auto again = co_await tool("ares-install", install_args);
    if (!again) co_return std::unexpected(fail(FailureCode::E_INSTALL, again.error()));
  }

  // LG removes what was installed in Developer Mode when the session ends: renewing it now
  // gives the app the longest life. A refusal is the television's word, not a failed install.
  const DevmodeExtension extended = co_await extend_devmode(runtime, *session);
  on_renewal(told(extended));

  on_stage(InstallStage::Launching);
  auto launch = co_await tool("ares-launch", launch_args);
  if (!launch) co_return std::unexpected(fail(FailureCode::E_LAUNCH, launch.error()));

  on_stage(InstallStage::Completed);
  co_return result<>{};
}

asio::awaitable<result<>> run_renewal(paths::ToolRuntime runtime, InstallRequest request,
                                      RenewalCallback on_renewal) {
  const StageCallback no_stages = [](InstallStage) {};
  auto session = co_await open_session(runtime, request, no_stages);
  if (!session) co_return std::unexpected(std::move(session.error()));

  const DevmodeExtension extended = co_await extend_devmode(runtime, *session);
  // The tools open the key only now: a wrong passphrase shows here, before the television hears
  // anything.
  if (!extended && says_bad_passphrase(extended.error()))
    co_return std::unexpected(fail(FailureCode::E_PASSPHRASE, extended.error()));
  on_renewal(told(extended));
  if (!extended) co_return std::unexpected(fail(FailureCode::E_LAUNCH, extended.error()));
  co_return result<>{};
}

}  // namespace zelq::lg
