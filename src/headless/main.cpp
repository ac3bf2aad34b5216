// zelq-headless: the command registry without a window, for integration tests and diagnostics.
//
//   zelq-headless [--resources DIR]
//
// Beside the page's commands it offers the window's self-updater ("updater.check",
// "updater.downloadAndInstall", "updater.cancel"; its events as {"event":"updater","payload":
// EVENT}), so that the update a build ships can be driven where no web engine runs (Windows
// under Wine). It updates the installation it sits in, as the window would; on Linux and macOS
// that is never a build folder.
//
// stdin: one request per line, {"id":ID,"cmd":"NAME","args":{...}} ("args" may be omitted).
// stdout: one compact JSON object per line: {"event":NAME,"payload":PAYLOAD} for every event in
// emission order ("install-progress" with a stage name, "download-progress" with
// {"received":N,"total":N or null}), and {"id":ID,"ok":RESULT} or {"id":ID,"err":FAILURE} per
// request. Requests may overlap. At the end of input it waits for running commands and exits 0;
// a failed write to stdout (its reader has gone) counts as the end of input.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "app/start_up.hpp"
#include "app/updater/self_updater.hpp"
#include "app/updater_commands.hpp"
#include "commands/command_registry.hpp"
#include "infra/http/http.hpp"
#include "infra/json.hpp"
#include "infra/runtime/async_runtime.hpp"
#include "infra/runtime/termination.hpp"

namespace {

using zelq::json::Json;
namespace fs = std::filesystem;

// Once a write fails (the reader has gone), nothing more is written and reading ends.
class LineWriter {
 public:
  void write(const Json& line) {
    const std::string text = zelq::json::dump_compact(line) + '\n';
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    m_closed =
        std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0;
  }

  bool closed() {
    std::lock_guard lock(m_mutex);
    return m_closed;
  }

 private:
  std::mutex m_mutex;
  bool m_closed = false;  // guarded by m_mutex
};

class HeadlessApp final : public zelq::AppHandle {
 public:
  HeadlessApp(std::optional<fs::path> resources, LineWriter& out)
      : m_resources(std::move(resources)), m_out(out) {}

  std::expected<fs::path, std::string> resource_dir() const override {
    if (!m_resources) return std::unexpected(std::string("carpeta de recursos no indicada"));
    std::error_code ec;
    if (!fs::is_directory(*m_resources, ec))
      return std::unexpected("no se encontró la carpeta de recursos: " + m_resources->string());
    return *m_resources;
  }

  void emit(std::string_view event, const Json& payload) const override {
    m_out.write(Json{{"event", event}, {"payload", payload}});
  }

 private:
  std::optional<fs::path> m_resources;
  LineWriter& m_out;
};

// Counts running commands so that the end of input can wait for them.
class Outstanding {
 public:
  void add() {
    std::lock_guard lock(m_mutex);
    ++m_count;
  }
  void done() {
    std::lock_guard lock(m_mutex);
    if (--m_count == 0) m_idle.notify_all();
  }
  void wait_idle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_count == 0; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_idle;
  int m_count = 0;
};

// Lines end in LF on every system: Windows' C runtime would otherwise write each as CR LF.
void use_binary_standard_streams() {
#if defined(_WIN32)
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// A reader that goes away must not end the program mid-install (SIGPIPE would, skipping every
// clean-up): the failed write says so instead.
void ignore_broken_pipes() {
#if !defined(_WIN32)
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int usage() {
  std::cerr << "usage: zelq-headless [--resources DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> resources;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--resources" && i + 1 < argc)
      resources = fs::path(argv[++i]);
    else
      return usage();
  }

  zelq::app::start_up();  // while this is the only thread
  use_binary_standard_streams();
  ignore_broken_pipes();
  // Asked to end (SIGTERM, Ctrl+C, a closed terminal), it ends the way it ends at the end of its
  // input, less the waiting: running commands are abandoned, their tools killed and their files
  // removed.
  std::mutex running_mutex;
  zelq::AsyncRuntime* running = nullptr;  // guarded by running_mutex
  zelq::on_termination([&](int signal) {
    {
      std::lock_guard lock(running_mutex);
      if (running != nullptr) running->shutdown();
    }
    zelq::end_by(signal);
  });

  LineWriter out;
  Outstanding outstanding;
  zelq::AsyncRuntime runtime;
  {
    std::lock_guard lock(running_mutex);
    running = &runtime;
  }
  auto app = std::make_shared<HeadlessApp>(resources, out);
  std::vector<zelq::commands::Command> table =
      zelq::commands::page_commands(zelq::commands::Services::of(runtime, app));
  auto updater = std::make_shared<zelq::app::updater::SelfUpdater>(
      zelq::app::updater::default_settings(),
      zelq::http::Client(runtime.blocking_executor(), &runtime.stopping()));
  // Nothing to start again and no window to close: "relaunch" is the window's alone.
  for (zelq::commands::Command& own : zelq::app::updater_commands(updater, runtime.executor(), {}))
    if (own.name != "relaunch") table.push_back(std::move(own));
  const zelq::commands::CommandRegistry registry(std::move(table));
  const zelq::commands::ProgressSink updater_events = [&out](const Json& event) {
    out.write(Json{{"event", "updater"}, {"payload", event}});
  };

  std::string line;
  while (!out.closed() && std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto request = zelq::json::parse_unique(line);
    const Json id = request && request->is_object() ? request->value("id", Json()) : Json();
    const std::string* cmd = request ? zelq::json::string_member(*request, "cmd") : nullptr;
    if (cmd == nullptr) {
      out.write(Json{
          {"id", id},
          {"err",
           "invalid request: " + (request ? std::string("no \"cmd\" string") : request.error())}});
      continue;
    }
    const Json args = request->value("args", Json::object());
    outstanding.add();
    auto respond = [&out, &outstanding, id](zelq::commands::Reply reply) {
      if (reply)
        out.write(Json{{"id", id}, {"ok", std::move(*reply)}});
      else
        out.write(Json{{"id", id}, {"err", zelq::to_wire(reply.error())}});
      outstanding.done();
    };
    if (!registry.dispatch(*cmd, args, respond, updater_events))
      respond(std::unexpected(zelq::commands::unknown_command(*cmd)));
  }
  outstanding.wait_idle();
  {
    std::lock_guard lock(running_mutex);
    running = nullptr;
  }
  runtime.shutdown();
  return 0;
}
