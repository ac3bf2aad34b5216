// This computer's own addresses, as a television that must be told "this computer" sees them.
#pragma once

#include <expected>
#include <string>
#include <vector>

namespace zelq::net {

// The IPv4 address of every interface that is up, loopback included, in dotted-decimal, each once,
// in the system's order. The failure is the system's error text.
std::expected<std::vector<std::string>, std::string> local_ipv4_addresses();

}  // namespace zelq::net
