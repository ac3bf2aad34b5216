#include "commands/tv_check_commands.hpp"
#include "domain/text.hpp"
#include "infra/lg/install_pipeline.hpp"
#include "infra/tv_check/tv_check.hpp"

namespace zelq::commands {

boost::asio::awaitable<Reply> check_tv(std::string brand, std::string ip,
                                       std::shared_ptr<SupportLog> log) {
  if (brand != "lg" && brand != "samsung")
    co_return std::unexpected(
        uncoded("invalid args `brand` for command `check_tv`: expected \"lg\" or \"samsung\""));
  // A television on the home network, as for an LG install: the check contacts nothing else.
  std::string address(trim_unicode(ip));
  if (!lg::is_private_ipv4(address)) co_return std::unexpected(fail(FailureCode::E_BAD_IP));

  // Named, not assigned from the co_await: g++ 12 destroys such a temporary twice.
  auto checking = brand == "lg" ? tv_check::check_lg(std::move(address))
                                : tv_check::check_samsung(std::move(address));
  const TvCheckReport report = co_await std::move(checking);
  log->checked(report);
  co_return json::Json(report);
}

}  // namespace zelq::commands
