// The real application, composed with a test scenario: the scenario script is injected into the
// page after the bridge and drives it; it reports back through the page's message channel.
//
//   zelq-gui-test-host --harness FILE --scenario FILE [--resources DIR] [--timeout SECONDS]
//                      [--updater-document URL --updater-key PUBFILE --app-dir DIR] [--allow-close]
//
// The updater options point the self-updater at a test document and key, and at a copy of an
// installed folder; --allow-close accepts a window that the page closes itself (a relaunch).
// Prints one line per check ("PASS name" / "FAIL name: detail"); exits with the application's
// own status when every check passed, 1 when one failed, 3 when the scenario did not finish.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "app/shell.hpp"
#include "infra/json.hpp"

namespace {

using zelq::json::Json;

std::string read_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(2);
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int g_failures = 0;
bool g_done = false;

void report(const std::string& name, bool ok, const std::string& detail) {
  if (!ok) ++g_failures;
  std::printf("%s %s%s%s\n", ok ? "PASS" : "FAIL", name.c_str(), detail.empty() ? "" : ": ",
              detail.c_str());
  std::fflush(stdout);
}

std::string size_text(wxSize s) {
  return std::to_string(s.GetWidth()) + "x" + std::to_string(s.GetHeight());
}

// Properties of the window that only the native side can see.
void check_window(wxFrame& frame) {
  report("window title", frame.GetTitle() == "ZELQ TV INSTALL", frame.GetTitle().utf8_string());
  report("window size 960x700", frame.GetSize() == wxSize(960, 700), size_text(frame.GetSize()));
  report("window minimum 720x560", frame.GetMinSize() == wxSize(720, 560),
         size_text(frame.GetMinSize()));
  report("window resizable", frame.HasFlag(wxRESIZE_BORDER), "");
  report("window shown", frame.IsShown(), "");
  const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
  const wxPoint expected((screen.width - frame.GetSize().x) / 2,
                         (screen.height - frame.GetSize().y) / 2);
  const wxPoint at = frame.GetPosition();
  report("window centred", std::abs(at.x - expected.x) <= 1 && std::abs(at.y - expected.y) <= 1,
         std::to_string(at.x) + "," + std::to_string(at.y));
  frame.SetSize(wxSize(600, 400));
  report("window keeps its minimum", frame.GetSize() == wxSize(720, 560),
         size_text(frame.GetSize()));
  frame.SetSize(wxSize(960, 700));
}

void on_message(zelq::app::ShellControl& control, std::string_view text) {
  auto message = zelq::json::parse_unique(text);
  if (!message || !message->contains("zelqTest")) return;
  const Json& m = (*message)["zelqTest"];
  const std::string type = m.value("type", "");
  if (type == "report") {
    report(m.value("name", "?"), m.value("ok", false), m.value("detail", ""));
  } else if (type == "emit") {
    control.emit(m.value("event", ""), m.value("payload", Json()));
  } else if (type == "shot") {
    // The whole screen of the Xvfb display, as the user would see it.
    const char* dir = std::getenv("ZELQ_SCREENSHOT_DIR");
    const std::string name = m.value("name", "shot");
    if (dir != nullptr
        && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos) {
      const std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
      report("screenshot " + name, std::system(command.c_str()) == 0, "");
    }
  } else if (type == "native" && m.value("what", "") == "window") {
    check_window(control.frame());
  } else if (type == "done") {
    g_done = true;
    control.close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* harness = nullptr;
  const char* scenario = nullptr;
  std::optional<std::filesystem::path> resources;
  int timeout_seconds = 60;
  bool allow_close = false;
  std::optional<zelq::app::updater::SelfUpdaterSettings> updater;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--allow-close") {
      allow_close = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[++i] : "";
    if (flag == "--updater-document" || flag == "--updater-key" || flag == "--app-dir") {
      if (!updater) updater = zelq::app::updater::default_settings();
      if (flag == "--updater-document") updater->document_url = value;
      if (flag == "--updater-key") updater->public_key_file = read_text(value);
      if (flag == "--app-dir") {
        updater->app_dir = value;
        updater->executable = "zelq-tv-install";
      }
    } else if (flag == "--harness") {
      harness = value;
    } else if (flag == "--scenario") {
      scenario = value;
    } else if (flag == "--resources") {
      resources = value;
    } else if (flag == "--timeout") {
      timeout_seconds = std::stoi(value);
    }
  }
  if (harness == nullptr || scenario == nullptr) {
    std::cerr << "usage: zelq-gui-test-host --harness FILE --scenario FILE [--resources DIR] "
                 "[--timeout SECONDS]\n";
    return 2;
  }

  // A scenario that never finishes must not hang the suite.
  std::thread([timeout_seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(timeout_seconds));
    std::printf("FAIL scenario finished: timed out after %d s\n", timeout_seconds);
    std::fflush(stdout);
    std::_Exit(3);
  }).detach();

  zelq::app::ShellOptions options;
  options.extra_scripts = {read_text(harness), read_text(scenario)};
  options.on_other_message = on_message;
  options.updater_settings = updater;
  if (resources) {
    options.resource_lookup =
        [dir = *resources]() -> std::expected<std::filesystem::path, std::string> { return dir; };
  }
  const int status = zelq::app::run_shell(argc > 0 ? 1 : 0, argv, std::move(options));
  if (!g_done && !allow_close)
    report("scenario finished", false, "the window closed before the scenario ended");
  std::printf("exit status %d\n", status);
  return g_failures > 0 ? 1 : status;
}
