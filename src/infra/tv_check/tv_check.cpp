/*
 * Probes a television's ports at the same time under one shared deadline, then turns what was seen
 * into a report of named checks. check_lg and check_samsung start their probes together with the
 * awaitable && operator and wait for every PortSeen. They pass the results to judge_lg or
 * judge_samsung, which depend only on the address and those results. Each probe opens its own
 * socket: touch only connects, first_line reads a greeting, and http sends one request.
 * "tv_reachable" comes first and gates the rest: when nothing answered, the checks that depend on
 * the television are reported Unknown.
 */
#include "infra/tv_check/tv_check.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>

#include "infra/json.hpp"
#include "infra/net/local_addresses.hpp"

namespace zelq::tv_check {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using net::Deadline;
using net::Reach;

namespace {

// Ports 9922 and 9991 are probed for an SSH greeting and a HEAD request. Ports 3000 and 3001 are
// only touched.
constexpr unsigned short lg_tv_port = 3000, lg_tv_secure_port = 3001, lg_ssh_port = 9922,
                         lg_key_port = 9991;
constexpr unsigned short samsung_api_port = 8001, samsung_debug_port = 26101;

// An SSH server's first line is at most 255 bytes; "SSH-" is all that tells it.
constexpr std::size_t ssh_banner_max = 255;
// A zero body limit fits a HEAD request, whose answer has no body.
constexpr net::HttpLimits key_server_limits{.header_bytes = 4 * 1024, .body_bytes = 0};
constexpr net::HttpLimits description_limits{.header_bytes = 8 * 1024,
                                             .body_bytes = description_max_bytes};

// A refused connection still means a host at that address replied. Only other outcomes count as
// silence.
bool answered(const Reach& reach) {
  return reach.kind == Reach::Connected || reach.kind == Reach::Refused;
}

std::string port_text(unsigned short port, const Reach& reach) {
  // For example, "9922: " followed by the Reach's own text.
  return std::to_string(port) + ": " + reach.text();
}

// A connection, closed at once.
asio::awaitable<PortSeen> touch(std::string ip, unsigned short port, Deadline deadline) {
  // The socket belongs to this coroutine and closes when it returns.
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  PortSeen seen;
  seen.reach = co_await net::connect_by(socket, ip, port, deadline);
  co_return seen;
}

// What the port says first, up to its first line break or `max_bytes`.
asio::awaitable<PortSeen> first_line(std::string ip, unsigned short port, std::size_t max_bytes,
                                     Deadline deadline) {
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  PortSeen seen;
  seen.reach = co_await net::connect_by(socket, ip, port, deadline);
  // Without a connection nothing is read, and first_bytes stays empty.
  if (seen.reach.kind != Reach::Connected) co_return seen;
  // Named before it is moved: g++ 12 destroys a temporary of a co_await expression twice.
  const auto line_ends = [](std::string_view received) {
    return received.find('\n') != received.npos;
  };
  // The read ends at the first LF, at max_bytes, or at the deadline, whichever comes first.
  std::string first = co_await net::read_first_bytes(socket, max_bytes, deadline, line_ends);
  seen.first_bytes = std::move(first);
  co_return seen;
}

// `method` and `target` are literals.
asio::awaitable<PortSeen> http(std::string ip, unsigned short port, std::string_view method,
                               std::string_view target, net::HttpLimits limits, Deadline deadline) {
  asio::ip::tcp::socket socket(co_await asio::this_coro::executor);
  PortSeen seen;
  seen.reach = co_await net::connect_by(socket, ip, port, deadline);
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  const std::string host = ip + ":" + std::to_string(port);
  if (seen.reach.kind != Reach::Connected) co_return seen;
  auto answer = co_await net::http_request_by(socket, method, target, host, limits, deadline);
  seen.http = std::move(answer);
  co_return seen;
}

// The printable start of what a peer sent, for a detail.
std::string printable(std::string_view bytes, std::size_t max) {
  std::string out;
  // Only the first max bytes are looked at. The first CR or LF ends the text, and each byte
  // outside printable ASCII becomes '?'. For example, "SSH-2.0\x01x\r\n" gives "SSH-2.0?x".
  for (char c : bytes.substr(0, max)) {
    if (c == '\r' || c == '\n') break;
    out += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return out;
}

CheckFinding unknown(std::string id, std::string detail) {
  return {std::move(id), CheckStatus::Unknown, std::move(detail)};
}

}  // namespace

TvCheckReport judge_lg(const std::string& ip, const LgSeen& seen) {
  TvCheckReport report{.brand = "lg", .ip = ip, .checks = {}};
  // The order of this table is the order of the parts of the reachable detail.
  const std::array<std::pair<unsigned short, const Reach*>, 4> ports = {{
      {lg_tv_port, &seen.tv_3000.reach},
      {lg_tv_secure_port, &seen.tv_3001.reach},
      {lg_ssh_port, &seen.ssh_9922.reach},
      {lg_key_port, &seen.keys_9991.reach},
  }};
  std::string all;
  // For example, "3000: …, 3001: …, 9922: …, 9991: …", with a separator only between entries.
  for (const auto& [port, reach] : ports)
    all += (all.empty() ? "" : ", ") + port_text(port, *reach);
  // The television counts as reachable if any one of the four ports answered.
  const bool on = std::ranges::any_of(ports, [](const auto& p) { return answered(*p.second); });
  report.checks.push_back({"tv_reachable", on ? CheckStatus::Passed : CheckStatus::Failed, all});
  // Without an answer, the other two checks cannot be judged and are reported Unknown.
  if (!on) {
    report.checks.push_back(unknown("developer_mode", "el televisor no respondió"));
    report.checks.push_back(unknown("key_server", "el televisor no respondió"));
    return report;
  }

  const PortSeen& ssh = seen.ssh_9922;
  // An open port passes only when its greeting starts with "SSH-". An empty greeting and a foreign
  // one are told apart in the detail.
  if (ssh.reach.kind != Reach::Connected)
    report.checks.push_back(
        {"developer_mode", CheckStatus::Failed, port_text(lg_ssh_port, ssh.reach)});
  else if (ssh.first_bytes.starts_with("SSH-"))
    report.checks.push_back(
        {"developer_mode", CheckStatus::Passed, "9922: " + printable(ssh.first_bytes, 64)});
  else
    report.checks.push_back({"developer_mode", CheckStatus::Failed,
                             ssh.first_bytes.empty() ? "9922: abierto, sin saludo SSH"
                                                     : "9922: abierto, no habla SSH"});

  const PortSeen& keys = seen.keys_9991;
  // Any HTTP status passes the key server, even 404. No connection, no answer at all, or an HTTP
  // error fails it.
  if (keys.reach.kind != Reach::Connected || !keys.http)
    report.checks.push_back(
        {"key_server", CheckStatus::Failed, port_text(lg_key_port, keys.reach)});
  else if (*keys.http)
    report.checks.push_back(
        {"key_server", CheckStatus::Passed, "9991: HTTP " + std::to_string((*keys.http)->status)});
  else
    report.checks.push_back(
        {"key_server", CheckStatus::Failed, "9991: " + keys.http->error().text});
  return report;
}

TvCheckReport judge_samsung(const std::string& ip, const SamsungSeen& seen) {
  TvCheckReport report{.brand = "samsung", .ip = ip, .checks = {}};
  const PortSeen& api = seen.api_8001;
  // For Samsung, reachability rests on port 8001 alone. The debug port is judged separately.
  const bool on = answered(api.reach);
  report.checks.push_back({"tv_reachable", on ? CheckStatus::Passed : CheckStatus::Failed,
                           port_text(samsung_api_port, api.reach)});
  if (!on) {
    for (const char* id : {"developer_mode", "developer_ip", "debug_port"})
      report.checks.push_back(unknown(id, "el televisor no respondió"));
    return report;
  }

  // The description, or why there is none.
  std::expected<DeveloperMode, std::string> mode =
      std::unexpected(port_text(samsung_api_port, api.reach));
  // The branches are tried in order: an HTTP error, then a status other than 200 (for example
  // "/api/v2/: HTTP 404"), then the body is parsed. With no HTTP answer, the connect text from the
  // initial value stays.
  if (api.http && !*api.http)
    mode = std::unexpected("/api/v2/: " + api.http->error().text);
  else if (api.http && (*api.http)->status != 200)
    mode = std::unexpected("/api/v2/: HTTP " + std::to_string((*api.http)->status));
  else if (api.http)
    mode = read_developer_mode((*api.http)->body);

  // An unreadable description makes developer mode Unknown, not Failed.
  if (!mode)
    report.checks.push_back(unknown("developer_mode", mode.error()));
  else
    report.checks.push_back({"developer_mode", mode->on ? CheckStatus::Passed : CheckStatus::Failed,
                             mode->on ? "developerMode 1" : "developerMode no es 1"});

  // The IP can be compared only when developer mode is known to be on and this computer's
  // addresses were read.
  if (!mode || !mode->on)
    report.checks.push_back(unknown("developer_ip", "modo desarrollador no activo o desconocido"));
  else if (!seen.local_addresses)
    report.checks.push_back(
        unknown("developer_ip", "direcciones de este equipo: " + seen.local_addresses.error()));
  else {
    // The television's own address is not this computer's, even where both are on one host (a
    // television simulated beside the program).
    std::vector<std::string> locals;
    std::ranges::copy_if(*seen.local_addresses, std::back_inserter(locals),
                         [&ip](const std::string& address) { return address != ip; });
    // The match is an exact text comparison with the "developerIP" string.
    const bool ours = std::ranges::find(locals, mode->developer_ip) != locals.end();
    report.checks.push_back(
        {"developer_ip", ours ? CheckStatus::Passed : CheckStatus::Failed,
         "developerIP " + mode->developer_ip
             + (ours ? " es de este equipo" : " no es de este equipo"),
         json::Json{{"developer_ip", mode->developer_ip}, {"local_addresses", locals}}});
  }

  // Here, unlike reachability, a refusal fails: only a completed connection passes.
  const PortSeen& debug = seen.debug_26101;
  report.checks.push_back(
      {"debug_port",
       debug.reach.kind == Reach::Connected ? CheckStatus::Passed : CheckStatus::Failed,
       port_text(samsung_debug_port, debug.reach)});
  return report;
}

asio::awaitable<TvCheckReport> check_lg(std::string ip, std::chrono::milliseconds within) {
  // One deadline covers all probes, so the whole check lasts at most `within` plus the judging.
  const Deadline deadline = std::chrono::steady_clock::now() + within;
  // Named, not temporaries of the co_await expression (g++ 12 would destroy those twice).
  auto probes = touch(ip, lg_tv_port, deadline) && touch(ip, lg_tv_secure_port, deadline)
                && first_line(ip, lg_ssh_port, ssh_banner_max, deadline)
                && http(ip, lg_key_port, "HEAD", "/webos_rsa", key_server_limits, deadline);
  // The results come back in the order the probes were written, which is the order of LgSeen's
  // members.
  auto [tv, tv_secure, ssh, keys] = co_await std::move(probes);
  // Named, for the same reason.
  const LgSeen seen{std::move(tv), std::move(tv_secure), std::move(ssh), std::move(keys)};
  co_return judge_lg(ip, seen);
}

asio::awaitable<TvCheckReport> check_samsung(std::string ip, std::chrono::milliseconds within) {
  const Deadline deadline = std::chrono::steady_clock::now() + within;
  auto probes = http(ip, samsung_api_port, "GET", "/api/v2/", description_limits, deadline)
                && touch(ip, samsung_debug_port, deadline);
  auto [api, debug] = co_await std::move(probes);
  // This computer's addresses are read after the probes finish, once per check.
  const SamsungSeen seen{std::move(api), std::move(debug), net::local_ipv4_addresses()};
  co_return judge_samsung(ip, seen);
}

}  // namespace zelq::tv_check
