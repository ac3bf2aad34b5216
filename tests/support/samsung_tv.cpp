/*
 * Brings a simulated Samsung television up and down through samsung-tv.sh in a test's namespace,
 * and plants fault files that the script reads from its state folder.
 */
#include "support/samsung_tv.hpp"

#include <stdexcept>

#include "support/child.hpp"

namespace zelq::test {

namespace fs = std::filesystem;

namespace {
fs::path script() {
  return fs::path(ZELQ_TESTBED_SOURCE_DIR) / "samsung-tv/samsung-tv.sh";
}
}  // namespace

SamsungTv::SamsungTv(const NetNamespace& ns, const std::string& developer_ip)
    : m_state(m_dir / "tv") {
  ns.add_peer_address(std::string(address) + "/24");
  const auto r = run_child(
      "/bin/bash", {script().string(), "up", ns.name(), m_state.string(), address, developer_ip},
      "", {}, std::chrono::seconds(60));
  if (r.exit_code != 0) throw std::runtime_error("samsung-tv.sh up failed: " + r.err);
}

SamsungTv::~SamsungTv() {
  run_child("/bin/bash", {script().string(), "down", m_state.string()}, "");
}

void SamsungTv::fault(const std::string& name, const std::string& content) const {
  write_file(m_state / "faults" / name, content);
}

}  // namespace zelq::test
