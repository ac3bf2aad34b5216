/*
 * Builds the application's one window and wires its parts together. The page view's navigation,
 * new-window and message callbacks go through the navigation policy and the bridge. The command
 * registry joins the page's commands with the updater's. The bridge runs those commands, posts
 * work to the GUI thread and answers by evaluating script in the view. The view exists before the
 * bridge, so messages check `m_bridge`. Closing shuts the runtime down, then drops the bridge,
 * then destroys the window.
 */
#include "app/main_frame.hpp"

#include <wx/app.h>
#include <wx/utils.h>

#include "app/embedded_files.hpp"
#include "app/navigation_policy.hpp"
#include "app/updater_commands.hpp"
#include "config/app_config.hpp"
#include "infra/http/http.hpp"
#include "infra/runtime/async_runtime.hpp"

namespace zelq::app {
namespace {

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

  // The bridge script comes first, so the options' extra scripts run after `window.__ZELQ__` has
  // been set up.
  std::vector<std::string> scripts{std::string(bridge_script())};
  scripts.insert(scripts.end(), m_options.extra_scripts.begin(), m_options.extra_scripts.end());
  m_view =
      make_page_view(*this,
                     PageViewHandlers{
                         .may_navigate = [](std::string_view url) { return may_navigate(url); },
                         .new_window =
                             [](std::string_view url) {
                               if (opens_in_browser(url)) wxLaunchDefaultBrowser(wx_text(url));
                             },
                         .message =
                             [this](std::string_view page_url, std::string_view text) {
                               // A message that arrives before the bridge is made, or after
                               // `on_close` reset it, is dropped here.
                               if (m_bridge) m_bridge->on_message(page_url, text);
                             },
                     },
                     std::move(scripts));

  // Settings from the options take precedence over the defaults; the HTTP client runs on the
  // blocking executor and watches the runtime's stop signal.
  auto updater = std::make_shared<updater::SelfUpdater>(
      m_options.updater_settings.value_or(updater::default_settings()),
      http::Client(m_runtime.blocking_executor(), &m_runtime.stopping()));
  std::vector<commands::Command> table = commands::page_commands(services);
  // The updater's quit action posts `Close` with `CallAfter` rather than closing while its command
  // is still running.
  for (commands::Command& own :
       updater_commands(updater, m_runtime.executor(), [this] { CallAfter([this] { Close(); }); }))
    table.push_back(std::move(own));
  m_registry = std::make_unique<commands::CommandRegistry>(std::move(table));
  m_bridge = std::make_shared<PageBridge>(
      *m_registry, [](std::function<void()> work) { wxTheApp->CallAfter(std::move(work)); },
      [view = m_view.get()](const std::string& script) { view->evaluate(script); },
      [this](std::string_view text) {
        if (m_options.on_other_message) m_options.on_other_message(*this, text);
      });

  Centre();
  // The page loads only after the registry and bridge exist, so its first messages find a bridge.
  m_view->load(config::page_entry);
}

void MainFrame::emit(std::string_view event, const json::Json& payload) {
  if (m_bridge) m_bridge->emit(event, payload);
}

void MainFrame::on_close(wxCloseEvent&) {
  // Commands end first (their children are killed, their files removed); results that were
  // on their way to the page are dropped with the bridge.
  m_runtime.shutdown();
  // Dropping the bridge after shutdown means results still on their way find no bridge to deliver
  // to.
  m_bridge.reset();
  Destroy();
}

}  // namespace zelq::app
