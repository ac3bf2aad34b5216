// One command through zelq-headless, as a script would run it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "infra/json.hpp"
#include "support/child.hpp"

namespace zelq::test {

struct HeadlessOutcome {
  std::vector<std::string> events;    // install-progress payloads in order
  std::vector<json::Json> downloads;  // download-progress payloads in order
  // Every event line in order, {"event":…,"payload":…} as printed.
  std::vector<json::Json> all_events;
  json::Json reply;  // {"id":1,"ok":...} or {"id":1,"err":...}
  ChildResult process;
};

HeadlessOutcome run_headless(const std::string& cmd, const json::Json& args,
                             const std::vector<std::string>& headless_args, const EnvList& env);

// The outcome that `out`, zelq-headless's output for one request, records.
HeadlessOutcome read_headless_output(const std::string& out);

}  // namespace zelq::test

// A session needs a child kept running with its input open (BackgroundChild), which only the
// POSIX test support has.
#ifndef _WIN32
namespace zelq::test {

// zelq-headless kept running, given one request at a time, each after the previous one has been
// answered: what the window does over a run (a failed install, then a request for its details).
// Started on the calling thread's network namespace; its output goes to `output`.
class HeadlessSession {
 public:
  HeadlessSession(const std::vector<std::string>& headless_args, const EnvList& env,
                  std::filesystem::path output);

  // The reply line of `cmd` ({"id":N,"ok":...} or {"id":N,"err":...}); null when none came
  // within `limit`.
  json::Json call(const std::string& cmd, const json::Json& args,
                  std::chrono::milliseconds limit = std::chrono::seconds(120));

 private:
  std::filesystem::path m_output;
  BackgroundChild m_child;
  int m_next_id = 1;
};

}  // namespace zelq::test
#endif
