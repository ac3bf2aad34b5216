#include "support/headless.hpp"

namespace zelq::test {

HeadlessOutcome read_headless_output(const std::string& out) {
  HeadlessOutcome outcome;
  for (const std::string& line : lines_of(out)) {
    json::Json j = json::Json::parse(line);
    if (!j.contains("event")) {
      outcome.reply = std::move(j);
      continue;
    }
    if (j["event"] == "install-progress")
      outcome.events.push_back(j["payload"].get<std::string>());
    else if (j["event"] == "download-progress")
      outcome.downloads.push_back(j["payload"]);
    outcome.all_events.push_back(std::move(j));
  }
  return outcome;
}

HeadlessOutcome run_headless(const std::string& cmd, const json::Json& args,
                             const std::vector<std::string>& headless_args, const EnvList& env) {
  const json::Json request = {{"id", 1}, {"cmd", cmd}, {"args", args}};
  ChildResult process = run_child(ZELQ_HEADLESS_EXE, headless_args, request.dump() + "\n", env,
                                  std::chrono::seconds(180));
  HeadlessOutcome outcome = read_headless_output(process.out);
  outcome.process = std::move(process);
  return outcome;
}

}  // namespace zelq::test
