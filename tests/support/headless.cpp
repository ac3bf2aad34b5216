#include "support/headless.hpp"

namespace zelq::test {

HeadlessOutcome run_headless(const std::string& cmd, const json::Json& args,
                             const std::vector<std::string>& headless_args, const EnvList& env) {
  const json::Json request = {{"id", 1}, {"cmd", cmd}, {"args", args}};
  HeadlessOutcome outcome;
  outcome.process = run_child(ZELQ_HEADLESS_EXE, headless_args, request.dump() + "\n", env,
                              std::chrono::seconds(180));
  for (const std::string& line : lines_of(outcome.process.out)) {
    const json::Json j = json::Json::parse(line);
    if (j.contains("event"))
      outcome.events.push_back(j["payload"].get<std::string>());
    else
      outcome.reply = j;
  }
  return outcome;
}

}  // namespace zelq::test
