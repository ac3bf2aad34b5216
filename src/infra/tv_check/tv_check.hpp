// "Check the TV": which of the settings an install needs a television has, found by asking the
// television alone, at the address given, on the ports its maker's tools use. Every probe runs at
// once and ends by one deadline, whatever the network does; each reads a bounded number of bytes.
//
// LG: tv_reachable (anything answers on 3000, 3001, 9922 or 9991; a refusal is an answer),
// developer_mode (9922 speaks SSH), key_server (9991 answers HTTP: a HEAD, so the key is never
// sent). Samsung: tv_reachable (8001 answers), developer_mode (/api/v2/ on 8001 says
// "developerMode": "1"), developer_ip (its "developerIP" is one of this computer's addresses,
// which are given with it, the television's own left out),
// debug_port (26101 accepts). Where the TV did not answer, the rest is unknown; where developer
// mode is off, so is developer_ip.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "domain/tv_check.hpp"
#include "infra/net/http_probe.hpp"
#include "infra/net/tcp_probe.hpp"
#include "infra/tv_check/samsung_description.hpp"

namespace zelq::tv_check {

// Every probe ends by then; the answer follows at once.
inline constexpr std::chrono::milliseconds probe_deadline{3500};

// The television at the literal IPv4 address `ip`.
boost::asio::awaitable<TvCheckReport> check_lg(std::string ip,
                                               std::chrono::milliseconds within = probe_deadline);
boost::asio::awaitable<TvCheckReport> check_samsung(
    std::string ip, std::chrono::milliseconds within = probe_deadline);

// What the probes saw, and the findings that follow from it (apart, so that each finding can be
// tested for what a network gives).
struct PortSeen {
  net::Reach reach;
  std::string first_bytes;  // what the port sent first, for a port that is read
  std::optional<std::expected<net::HttpAnswer, net::HttpFailure>> http;  // for an HTTP port
};

struct LgSeen {
  PortSeen tv_3000, tv_3001, ssh_9922, keys_9991;
};
TvCheckReport judge_lg(const std::string& ip, const LgSeen& seen);

struct SamsungSeen {
  PortSeen api_8001, debug_26101;
  std::expected<std::vector<std::string>, std::string> local_addresses;
};
TvCheckReport judge_samsung(const std::string& ip, const SamsungSeen& seen);

}  // namespace zelq::tv_check
