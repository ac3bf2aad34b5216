#include "commands/command_bodies.hpp"
#include "infra/samsung/discovery.hpp"

namespace zelq::commands {

boost::asio::awaitable<Reply> samsung_scan(const Services& services) {
  auto cli = samsung::samsung_cli(*services.app);
  if (!cli) co_return std::unexpected(cli.error());
  auto result = co_await samsung::scan(*cli);
  if (!result) co_return std::unexpected(samsung::to_wire(result.error()));
  co_return json::Json(*result);
}

}  // namespace zelq::commands
