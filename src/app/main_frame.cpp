#include "app/main_frame.hpp"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "app/asset_scheme.hpp"
#include "app/embedded_files.hpp"
#include "app/navigation_policy.hpp"
#include "app/updater_commands.hpp"
#include "app/webview_platform.hpp"
#include "config/app_config.hpp"
#include "infra/release/http.hpp"
#include "infra/runtime/async_runtime.hpp"

namespace zelq::app {
namespace {

// The script message channel's name; bridge.js looks for it.
constexpr const char* channel_name = "zelqIpc";

wxString wx_text(std::string_view s) {
  return wxString::FromUTF8(s.data(), s.size());
}

}  // namespace

MainFrame::MainFrame(const ShellOptions& options, const commands::Services& services,
                     AsyncRuntime& runtime)
    : wxFrame(nullptr, wxID_ANY, wx_text(config::main_window.title), wxDefaultPosition,
              wxSize(config::main_window.width, config::main_window.height)),
      m_options(options),
      m_runtime(runtime) {
  SetName(wx_text(config::main_window.label));
  SetMinSize(wxSize(config::main_window.min_width, config::main_window.min_height));
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::on_close, this);

  // Two-step creation: the handlers must be bound before the view starts loading, because
  // the first about:blank load and its events happen inside Create and AddScriptMessageHandler.
  m_view = wxWebView::New();
  m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &MainFrame::on_navigating, this);
  m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &MainFrame::on_new_window, this);
  m_view->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &MainFrame::on_script_message, this);
  m_view->Create(this, wxID_ANY, "about:blank");
  m_view->EnableContextMenu(false);
  m_view->RegisterHandler(make_asset_scheme_handler());
  platform::refuse_script_windows(*m_view);
  m_view->AddScriptMessageHandler(channel_name);
  platform::add_top_frame_script(*m_view, std::string(bridge_script()));
  for (const std::string& script : m_options.extra_scripts)
    platform::add_top_frame_script(*m_view, script);

  auto updater = std::make_shared<updater::SelfUpdater>(
      m_options.updater_settings.value_or(updater::default_settings()),
      http::Client(m_runtime.blocking_executor(), &m_runtime.stopping()));
  std::vector<commands::Command> table = commands::page_commands(services);
  for (commands::Command& own :
       updater_commands(updater, m_runtime.executor(), [this] { CallAfter([this] { Close(); }); }))
    table.push_back(std::move(own));
  m_registry = std::make_unique<commands::CommandRegistry>(std::move(table));
  m_bridge = std::make_shared<PageBridge>(
      *m_registry, [](std::function<void()> work) { wxTheApp->CallAfter(std::move(work)); },
      [view = m_view](const std::string& script) { platform::evaluate_script(*view, script); },
      [this](std::string_view text) {
        if (m_options.on_other_message) m_options.on_other_message(*this, text);
      });

  Centre();
  m_view->LoadURL(wx_text(config::page_entry));
}

void MainFrame::emit(std::string_view event, const json::Json& payload) {
  if (m_bridge) m_bridge->emit(event, payload);
}

void MainFrame::on_navigating(wxWebViewEvent& event) {
  const std::string url = event.GetURL().utf8_string();
  if (!may_navigate(url)) event.Veto();
}

void MainFrame::on_new_window(wxWebViewEvent& event) {
  const std::string url = event.GetURL().utf8_string();
  if (opens_in_browser(url)) wxLaunchDefaultBrowser(event.GetURL());
  event.Veto();
}

void MainFrame::on_script_message(wxWebViewEvent& event) {
  if (m_bridge) m_bridge->on_message(event.GetURL().utf8_string(), event.GetString().utf8_string());
}

void MainFrame::on_close(wxCloseEvent&) {
  // Commands end first (their children are killed, their files removed); results that were
  // on their way to the page are dropped with the bridge.
  m_runtime.shutdown();
  m_bridge.reset();
  Destroy();
}

}  // namespace zelq::app
