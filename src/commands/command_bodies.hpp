// The bodies of the commands, after their arguments have been extracted. Glue only: each
// calls into infra and turns the outcome into a Reply. The services are copies the task keeps.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "commands/reply.hpp"
#include "commands/services.hpp"

namespace zelq::commands {

// Synchronous: runs on the thread that delivers the call.
Reply get_saved_tv();

boost::asio::awaitable<Reply> check_update(Services services, std::optional<std::string> brand);
boost::asio::awaitable<Reply> samsung_scan(Services services);
boost::asio::awaitable<Reply> start_install(Services services, std::string ip,
                                            std::string passphrase);
boost::asio::awaitable<Reply> samsung_install(Services services, std::string ip);

// LG's Developer Mode session: what is remembered of the television at `ip` (synchronous, never
// fails), and renewing it without installing.
Reply devmode_renewal(std::string ip);
boost::asio::awaitable<Reply> renew_devmode(Services services, std::string ip,
                                            std::string passphrase);

}  // namespace zelq::commands
