// A simulated Samsung television (testbed/samsung-tv) in a test's network namespace: its web
// service on 10.77.0.3:8001 (GET /api/v2/) and its debug port 26101. One per test; stopped on
// destruction.
#pragma once

#include <filesystem>
#include <string>

#include "support/netns.hpp"
#include "support/temp_dir.hpp"

namespace zelq::test {

class SamsungTv {
 public:
  static constexpr const char* address = "10.77.0.3";

  // Developer mode on, given `developer_ip` as the computer it trusts.
  SamsungTv(const NetNamespace& ns, const std::string& developer_ip);
  ~SamsungTv();
  SamsungTv(const SamsungTv&) = delete;
  SamsungTv& operator=(const SamsungTv&) = delete;

  // developer-mode-off, other-computer, debug-port-closed, api-silent, api-endless, api-body
  // (testbed/samsung-tv/samsung-tv.sh); `content` is the file's, for other-computer and api-body.
  void fault(const std::string& name, const std::string& content = "") const;

  const std::filesystem::path& state() const { return m_state; }

 private:
  TempDir m_dir;
  std::filesystem::path m_state;
};

}  // namespace zelq::test
