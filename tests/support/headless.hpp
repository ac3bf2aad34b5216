// One command through zelq-headless, as a script would run it.
#pragma once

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
