// What an LG install test needs around zelq-headless: a resource folder whose runtime is the
// real Node with fake webOS tools (testbed/fake-lg-cli), a shipped payload, a HOME and a TMPDIR
// of its own, and the record of every tool call.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "infra/json.hpp"
#include "support/child.hpp"
#include "support/headless.hpp"
#include "support/temp_dir.hpp"

namespace zelq::test {

class LgTestbed {
 public:
  LgTestbed();

  const std::filesystem::path& resources() const { return m_resources; }
  const std::filesystem::path& home() const { return m_home; }
  const std::filesystem::path& tmp() const { return m_tmp; }
  // The program's own folder in tmp(), where its temporary packages go.
  std::filesystem::path work() const;
  std::filesystem::path sessions() const {
    return m_home / ".local/share/ZELQ TV INSTALL/Sessions";
  }
  std::filesystem::path tv_json() const { return m_home / ".local/share/ZELQ TV INSTALL/tv.json"; }
  std::filesystem::path devmode_json() const {
    return m_home / ".local/share/ZELQ TV INSTALL/devmode.json";
  }
  const std::string& shipped_package() const { return m_shipped; }

  // Changes one byte of the shipped package, so it no longer matches its manifest.
  void damage_payload() const;

  // The fake tools' script for this test (see testbed/fake-lg-cli/ares.js).
  void scenario(const std::string& json) const;

  // The calls the fake tools recorded, in order; and forgetting them (each kind's steps start
  // over).
  std::vector<json::Json> calls() const;
  void clear_calls() const;

  using Outcome = HeadlessOutcome;
  // One start_install through zelq-headless (on the calling thread's network namespace).
  // `resources` false runs it without --resources.
  Outcome start_install(const std::string& ip, const std::string& passphrase, bool resources = true,
                        EnvList extra_env = {}) const;

  // Any command through zelq-headless, as start_install runs.
  Outcome command(const std::string& cmd, const json::Json& args) const;

  // zelq-headless left running with one start_install request on its standard input (which
  // stays open), started from the calling thread's network namespace; its output goes to a file
  // of the test's.
  std::unique_ptr<BackgroundChild> start_install_in_background(const std::string& ip,
                                                               const std::string& passphrase) const;

  // zelq-headless started and given no request, with this test's HOME and TMPDIR: what a start
  // of the program does by itself.
  ChildResult start_only() const;

  // Temporary packages (in work()) and session folders, by name.
  std::vector<std::string> temporary_files() const;
  std::vector<std::string> session_folders() const;

  // Processes left over from this test's runs (their command line names this test's folder).
  std::vector<std::string> leftover_processes() const;

  // What the program is started with: this test's HOME and TMPDIR, and where the fake tools
  // find their script and keep their record.
  EnvList environment() const;

 private:
  std::vector<std::string> headless_args() const;

  TempDir m_dir;
  std::filesystem::path m_home, m_resources, m_tmp, m_log, m_scenario;
  std::string m_shipped;
};

}  // namespace zelq::test
