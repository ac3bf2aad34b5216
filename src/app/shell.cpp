#include "app/shell.hpp"

#include <cstdio>
#include <exception>
#include <memory>

#include <wx/app.h>
#include <wx/init.h>

#include "app/main_frame.hpp"
#include "app/page_view.hpp"
#include "app/start_up.hpp"
#include "app/termination.hpp"
#include "commands/command_registry.hpp"
#include "config/app_config.hpp"
#include "infra/os/paths.hpp"
#include "infra/runtime/async_runtime.hpp"

namespace zelq::app {
namespace {

void fatal(std::string_view what) {
  std::fprintf(stderr, "error al ejecutar %s: %.*s\n", config::product_name.data(),
               static_cast<int>(what.size()), what.data());
}

// The application handle the commands see: the resource folder, and events into the window's
// page for as long as it exists.
class DesktopAppHandle final : public AppHandle {
 public:
  explicit DesktopAppHandle(ShellOptions::ResourceLookup lookup) : m_lookup(std::move(lookup)) {}

  // Set once, before any command can run.
  void attach(std::weak_ptr<PageBridge> bridge) { m_bridge = std::move(bridge); }

  std::expected<std::filesystem::path, std::string> resource_dir() const override {
    return m_lookup ? m_lookup() : paths::shipped_resource_dir();
  }

  void emit(std::string_view event, const json::Json& payload) const override {
    if (auto bridge = m_bridge.lock()) bridge->emit(event, payload);
  }

 private:
  ShellOptions::ResourceLookup m_lookup;
  std::weak_ptr<PageBridge> m_bridge;
};

class ShellApp final : public wxApp {
 public:
  explicit ShellApp(ShellOptions options) : m_options(std::move(options)) {}

  bool OnInit() override {
    SetAppName(wxString::FromUTF8(config::package_name.data(), config::package_name.size()));
    SetAppDisplayName(wxString::FromUTF8(config::product_name.data(), config::product_name.size()));
    m_runtime = std::make_unique<AsyncRuntime>();
    auto handle = std::make_shared<DesktopAppHandle>(m_options.resource_lookup);
    auto* frame = new MainFrame(m_options, commands::Services::of(*m_runtime, handle), *m_runtime);
    handle->attach(frame->bridge());
    frame->Show();
    frame->Raise();
    // Through the event queue: wx finishes a close (and ends its loop) from there.
    platform::close_on_termination([] {
      wxTheApp->CallAfter([] {
        if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
      });
    });
    if (m_options.on_started) {
      CallAfter([this, frame] { m_options.on_started(*frame); });
    }
    return true;
  }

  int OnExit() override {
    if (m_runtime) m_runtime->shutdown();
    return wxApp::OnExit();
  }

  bool OnExceptionInMainLoop() override {
    try {
      throw;
    } catch (const std::exception& e) {
      fatal(e.what());
    } catch (...) {
      fatal("excepción desconocida");
    }
    // exit() skips OnExit and every destructor: running tools and session folders are ended
    // here first.
    if (m_runtime) m_runtime->shutdown();
    std::exit(1);
  }

 private:
  ShellOptions m_options;
  std::unique_ptr<AsyncRuntime> m_runtime;
};

}  // namespace

int run_shell(int argc, char** argv, ShellOptions options) {
  // Without its web engine the window would stay empty; the user has been told what to install.
  if (!web_engine_ready()) return 0;
  start_up();  // before the toolkit starts its threads
  wxApp::SetInstance(new ShellApp(std::move(options)));
  if (!wxEntryStart(argc, argv)) {
    fatal("no se pudo iniciar la interfaz gráfica (¿hay una pantalla disponible?)");
    return 1;
  }
  int status = 1;
  try {
    if (wxTheApp->CallOnInit()) {
      status = wxTheApp->OnRun();
    } else {
      fatal("no se pudo crear la ventana");
    }
  } catch (const std::exception& e) {
    fatal(e.what());
  }
  wxEntryCleanup();
  return status;
}

int run(int argc, char** argv) {
  return run_shell(argc, argv, {});
}

}  // namespace zelq::app
