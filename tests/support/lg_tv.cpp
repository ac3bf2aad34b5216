/*
 * Drives the simulated television through lg-tv.sh. The constructor adds a peer address in the
 * test's network namespace and runs the script's up step with a state folder; the destructor runs
 * its down step. The other methods either drop marker files into that state folder or read the
 * logs the television writes there, so those files are the only link between the test and the
 * television.
 */
#include "support/lg_tv.hpp"

#include <stdexcept>

#include "infra/json.hpp"
#include "support/child.hpp"

namespace zelq::test {

namespace fs = std::filesystem;

namespace {
fs::path script() {
  return fs::path(ZELQ_TESTBED_SOURCE_DIR) / "lg-tv/lg-tv.sh";
}
}  // namespace

LgTv::LgTv(const NetNamespace& ns, const std::string& passphrase) : m_state(m_dir / "tv") {
  ns.add_peer_address(std::string(address) + "/24");
  // The television's user reads its keys and writes its logs in here.
  fs::permissions(m_dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                    | fs::perms::others_read | fs::perms::others_exec);
  // Up receives the namespace name, state folder, address and passphrase. A non-zero exit within
  // the 60-second limit throws with the script's standard error.
  const auto r = run_child(
      "/bin/bash", {script().string(), "up", ns.name(), m_state.string(), address, passphrase}, "",
      {}, std::chrono::seconds(60));
  if (r.exit_code != 0) throw std::runtime_error("lg-tv.sh up failed: " + r.err);
}

LgTv::~LgTv() {
  // The result of down is ignored, so a failed stop does not throw from the destructor.
  run_child("/bin/bash", {script().string(), "down", m_state.string()}, "");
}

void LgTv::fault(const std::string& name) const {
  // An empty file named after the fault; its presence is the signal.
  write_file(m_state / "faults" / name, "");
}

void LgTv::key_server_off() const {
  // An empty webos_rsa.off marker directly in the state folder.
  write_file(m_state.string() + "/webos_rsa.off", "");
}

void LgTv::devmode_off() const {
  write_file(m_state / "faults/devmode-off", "");
  // STATE/ports says when the ports have closed; until then a connection is reset, not refused.
  const auto closed = [&] {
    const std::string ports = read_file(m_state / "ports");
    return ports.find("9922 closed") != std::string::npos
           && ports.find("9991 closed") != std::string::npos;
  };
  // Polls for up to 10 seconds and throws if both ports have not closed, so a caller never meets
  // the reset phase.
  if (!eventually(closed, std::chrono::seconds(10)))
    throw std::runtime_error("the television's ports did not close");
}

std::vector<json::Json> LgTv::devmode_extensions() const {
  std::vector<json::Json> out;
  // Blank lines are skipped; each other line must be JSON, or parse throws.
  for (const auto& line : lines_of(read_file(m_state / "devmode-extend.log")))
    if (!line.empty()) out.push_back(json::Json::parse(line));
  return out;
}

std::vector<std::string> LgTv::installed() const {
  // installed.json must hold a JSON array of strings, or the parse or conversion throws.
  return json::Json::parse(read_file(m_state / "installed.json")).get<std::vector<std::string>>();
}

std::vector<std::string> LgTv::launched() const {
  std::vector<std::string> out;
  for (const auto& line : lines_of(read_file(m_state / "launched.log")))
    if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace zelq::test
