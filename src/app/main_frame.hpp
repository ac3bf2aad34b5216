// The application's one window: a web view showing the embedded page.
#pragma once

#include <memory>

#include <wx/frame.h>

#include "app/page_assets.hpp"
#include "app/page_bridge.hpp"
#include "app/page_view.hpp"
#include "app/shell.hpp"

namespace zelq {
class AsyncRuntime;
}

namespace zelq::app {

class MainFrame final : public wxFrame, public ShellControl {
 public:
  // `runtime` must outlive the frame; it is shut down when the window closes.
  MainFrame(const ShellOptions& options, const commands::Services& services, AsyncRuntime& runtime);

  std::shared_ptr<PageBridge> bridge() const { return m_bridge; }

  wxFrame& frame() override { return *this; }
  void emit(std::string_view event, const json::Json& payload) override;
  // Asynchronous, so that a caller inside a page callback is not destroyed under itself.
  void close() override {
    CallAfter([this] { Close(); });
  }

 private:
  void on_close(wxCloseEvent& event);

  const ShellOptions& m_options;
  AsyncRuntime& m_runtime;
  std::unique_ptr<PageView> m_view;
  std::unique_ptr<commands::CommandRegistry> m_registry;  // the page's and the window's commands
  std::shared_ptr<PageBridge> m_bridge;
};

}  // namespace zelq::app
