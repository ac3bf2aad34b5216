// The bodies of check_tv and support_details, which share what this run remembers.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "commands/reply.hpp"
#include "commands/support_log.hpp"

namespace zelq::commands {

// {"brand","ip","checks":[...]}; E_BAD_IP for an address that is not a private IPv4 one, the
// shell's argument failure for a brand that is not "lg" or "samsung". The findings are noted in
// `log`.
boost::asio::awaitable<Reply> check_tv(std::string brand, std::string ip,
                                       std::shared_ptr<SupportLog> log);

// {"text": ...}; never fails.
inline Reply support_details(const SupportLog& log) {
  return json::Json{{"text", log.details()}};
}

}  // namespace zelq::commands
