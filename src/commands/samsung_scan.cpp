/*
 * Finds Samsung televisions with the Samsung command-line tool and answers the list as JSON. A
 * missing tool or a failed scan becomes the reply's failure.
 */
#include "commands/command_bodies.hpp"
#include "infra/samsung/discovery.hpp"

namespace zelq::commands {

boost::asio::awaitable<Reply> samsung_scan(Services services) {
  auto cli = samsung::samsung_cli(*services.app);
  if (!cli) co_return std::unexpected(std::move(cli.error()));
  auto found = co_await samsung::scan(*cli);
  if (!found) co_return std::unexpected(std::move(found.error()));
  co_return json::Json(*found);
}

}  // namespace zelq::commands
