/*
 * Runs zelq-headless for tests and sorts what it prints. run_headless sends one request with id 1
 * as a single JSON line, waits up to 180 seconds for the run to end, then splits the output: lines
 * with an "event" key are events, and a line without one is the reply. On POSIX, HeadlessSession
 * keeps one child running and finds each numbered reply by polling its output file.
 */
#include "support/headless.hpp"

#include "support/temp_dir.hpp"

namespace zelq::test {

HeadlessOutcome read_headless_output(const std::string& out) {
  HeadlessOutcome outcome;
  for (const std::string& line : lines_of(out)) {
    // Parsed with the throwing form, so any output line that is not JSON fails the test.
    json::Json j = json::Json::parse(line);
    if (!j.contains("event")) {
      // If several lines lack an event key, the last one is kept as the reply.
      outcome.reply = std::move(j);
      continue;
    }
    if (j["event"] == "install-progress")
      outcome.events.push_back(j["payload"].get<std::string>());
    else if (j["event"] == "download-progress")
      outcome.downloads.push_back(j["payload"]);
    // Install and download progress events appear here as well as in their own lists.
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

#ifndef _WIN32
namespace zelq::test {

HeadlessSession::HeadlessSession(const std::vector<std::string>& headless_args, const EnvList& env,
                                 std::filesystem::path output)
    : m_output(std::move(output)), m_child(ZELQ_HEADLESS_EXE, headless_args, env, m_output) {}

json::Json HeadlessSession::call(const std::string& cmd, const json::Json& args,
                                 std::chrono::milliseconds limit) {
  // Ids start at 1 and rise by one per call, so each reply is matched to its own request.
  const int id = m_next_id++;
  m_child.write_input(json::Json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump() + "\n");
  json::Json reply = nullptr;
  eventually(
      [&] {
        // The whole output file is reread on each poll, so earlier replies are scanned again but
        // never match the new id.
        for (const std::string& line : lines_of(read_file(m_output))) {
          // The non-throwing parse yields a non-object for a line that is not JSON, such as one
          // still half written, and that line is skipped.
          const json::Json j = json::Json::parse(line, nullptr, false);
          if (j.is_object() && j.contains("id") && j["id"] == id) {
            reply = j;
            return true;
          }
        }
        return false;
      },
      limit);
  return reply;
}

}  // namespace zelq::test
#endif
