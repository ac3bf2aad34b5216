// A simulated LG television (testbed/lg-tv) in a test's network namespace, for the real webOS
// tools to talk to: sshd on 10.77.0.2:9922 and the key server on 10.77.0.2:9991. One per test;
// stopped on destruction.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "infra/json.hpp"
#include "support/netns.hpp"
#include "support/temp_dir.hpp"

namespace zelq::test {

class LgTv {
 public:
  static constexpr const char* address = "10.77.0.2";

  LgTv(const NetNamespace& ns, const std::string& passphrase);
  ~LgTv();
  LgTv(const LgTv&) = delete;
  LgTv& operator=(const LgTv&) = delete;

  // install-fail-once, install-fail, install-no-final-state, launch-fail, extend-fail
  void fault(const std::string& name) const;
  void key_server_off() const;
  // Developer Mode off: returns once 9922 and 9991 refuse connections.
  void devmode_off() const;

  // Each launch of the television's Developer Mode app, in order:
  // {"params": <what the launch got>, "extended": bool}.
  std::vector<json::Json> devmode_extensions() const;

  std::vector<std::string> installed() const;  // application ids on the television
  std::vector<std::string> launched() const;   // launches, in order
  const std::filesystem::path& state() const { return m_state; }

 private:
  TempDir m_dir;
  std::filesystem::path m_state;
};

}  // namespace zelq::test
