/*
 * Runs one webOS tool script under the shipped Node and reduces the outcome to a single text. ares
 * builds Node's argument list and hands it to run_webos_tool, which runs it through the process
 * runner, then joins and masks its output.
 */
#include "infra/lg/webos_tools.hpp"

#include "domain/text.hpp"
#include "infra/process/redaction.hpp"

namespace zelq::lg {

boost::asio::awaitable<std::expected<std::string, std::string>> run_webos_tool(
    std::filesystem::path program, std::vector<std::string> args, EnvPairs env,
    std::vector<std::string> secrets, std::chrono::milliseconds timeout,
    std::optional<Prompt> prompt) {
  const ToolLimits limits{.overall = timeout};
  auto run = co_await run_tool(std::move(program), std::move(args), std::move(env), limits, {},
                               std::move(prompt));
  // The runner's own texts hold no output of the tool, so nothing in them needs masking.
  if (!run) co_return std::unexpected(run_failure_text(run.error()));
  // Standard output comes first, then standard error, whatever order the two streams were written
  // in; masking runs on the joined text.
  std::string text = lossy_utf8(std::move(run->out));
  text += lossy_utf8(std::move(run->err));
  text = redact_with(std::move(text), secrets);
  if (run->exit.success()) co_return text;
  co_return std::unexpected(std::move(text));
}

boost::asio::awaitable<std::expected<std::string, std::string>> ares(
    const paths::ToolRuntime& runtime, std::string_view tool, std::vector<std::string> args,
    EnvPairs env, std::vector<std::string> secrets, std::optional<Prompt> prompt) {
  // Node's own options come before the script path so that they apply to Node itself; the tool's
  // arguments follow the script.
  std::vector<std::string> argv = {"--preserve-symlinks", "--preserve-symlinks-main",
                                   paths::to_text(runtime.cli_bin / (std::string(tool) + ".js"))};
  argv.insert(argv.end(), std::make_move_iterator(args.begin()),
              std::make_move_iterator(args.end()));
  co_return co_await run_webos_tool(runtime.node, std::move(argv), std::move(env),
                                    std::move(secrets), tool_timeout, std::move(prompt));
}

}  // namespace zelq::lg
