/*
 * Builds each call's command line by adding the data-folder arguments to the caller's own, runs
 * the tool through run_tool under the given limits, and turns the raw output into RunOutput.
 * samsung_cli must succeed first: it finds the tool and prepares its owner-only data folder.
 */
#include "infra/samsung/samsung_cli.hpp"

#include "infra/os/paths.hpp"
#include "infra/os/private_dir.hpp"
#include "infra/process/lines.hpp"

namespace zelq::samsung {

std::vector<std::string> SamsungCli::base_args() const {
  return {"--data-dir", paths::to_text(data_dir)};
}

boost::asio::awaitable<std::expected<RunOutput, RunFailure>> SamsungCli::run(
    std::vector<std::string> args, std::chrono::milliseconds limit,
    std::optional<std::chrono::milliseconds> stall_limit, LineCallback on_line) const {
  const std::vector<std::string> base = base_args();
  // The base arguments go after the call's own, so the call's arguments keep their order at the
  // front.
  args.insert(args.end(), base.begin(), base.end());
  const ToolLimits limits{
      .overall = limit, .first_progress = stall_limit, .drain_idle = drain_idle};
  auto run = co_await run_tool(tool_path, std::move(args), {}, limits, std::move(on_line));
  if (!run) co_return std::unexpected(std::move(run.error()));
  // A nonzero dropped count on either pipe becomes that stream's cut flag.
  co_return RunOutput{as_lines(std::move(run->out)), as_lines(std::move(run->err)),
                      run->exit.success(), run->out_dropped > 0, run->err_dropped > 0};
}

result<SamsungCli> samsung_cli(const AppHandle& app) {
  auto folder = paths::samsung_dir(app);
  // The resource lookup's failure is passed on unchanged.
  if (!folder) return std::unexpected(std::move(folder.error()));
  const std::filesystem::path data_dir = paths::samsung_data_dir();
  // Made owner-only also when an older version left it open to others.
  if (create_private_dir(data_dir, IfExists::MakePrivate))
    return std::unexpected(fail(FailureCode::E_WORKSPACE));
  // The tool file sits inside the Samsung resource folder under a fixed name.
  return SamsungCli{.tool_path = *folder / "apps2samsung-cli-x64", .data_dir = data_dir};
}

}  // namespace zelq::samsung
