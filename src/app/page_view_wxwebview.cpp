// The page in a wxWebView (WebKitGTK on Linux, WebKit on macOS), with what wx does not offer
// portably in webview_platform_*.
#include <wx/webview.h>

#include "app/asset_scheme.hpp"
#include "app/page_view.hpp"
#include "app/webview_platform.hpp"

namespace zelq::app {
namespace {

wxString wx_text(std::string_view s) {
  return wxString::FromUTF8(s.data(), s.size());
}

class WxPageView final : public PageView {
 public:
  WxPageView(wxWindow& parent, PageViewHandlers handlers, const std::vector<std::string>& scripts)
      : m_handlers(std::move(handlers)) {
    // Two-step creation: the handlers must be bound before the view starts loading, because the
    // first about:blank load and its events happen inside Create and AddScriptMessageHandler.
    m_view = wxWebView::New();
    m_view->Bind(wxEVT_WEBVIEW_NAVIGATING, &WxPageView::on_navigating, this);
    m_view->Bind(wxEVT_WEBVIEW_NEWWINDOW, &WxPageView::on_new_window, this);
    m_view->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &WxPageView::on_script_message, this);
    m_view->Create(&parent, wxID_ANY, "about:blank");
    m_view->EnableContextMenu(false);
    m_view->RegisterHandler(make_asset_scheme_handler());
    platform::refuse_script_windows(*m_view);
    m_view->AddScriptMessageHandler(wx_text(page_channel_name));
    for (const std::string& script : scripts) platform::add_top_frame_script(*m_view, script);
  }

  // The view itself is a child window: wx destroys it with the frame.
  ~WxPageView() override {
    m_view->Unbind(wxEVT_WEBVIEW_NAVIGATING, &WxPageView::on_navigating, this);
    m_view->Unbind(wxEVT_WEBVIEW_NEWWINDOW, &WxPageView::on_new_window, this);
    m_view->Unbind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &WxPageView::on_script_message, this);
  }

  wxWindow& window() override { return *m_view; }
  void load(std::string_view url) override { m_view->LoadURL(wx_text(url)); }
  void evaluate(const std::string& script) override { platform::evaluate_script(*m_view, script); }

 private:
  void on_navigating(wxWebViewEvent& event) {
    if (!m_handlers.may_navigate(event.GetURL().utf8_string())) event.Veto();
  }
  void on_new_window(wxWebViewEvent& event) {
    m_handlers.new_window(event.GetURL().utf8_string());
    event.Veto();
  }
  void on_script_message(wxWebViewEvent& event) {
    m_handlers.message(event.GetURL().utf8_string(), event.GetString().utf8_string());
  }

  PageViewHandlers m_handlers;
  wxWebView* m_view = nullptr;
};

}  // namespace

std::unique_ptr<PageView> make_page_view(wxWindow& parent, PageViewHandlers handlers,
                                         std::vector<std::string> scripts) {
  return std::make_unique<WxPageView>(parent, std::move(handlers), scripts);
}

// WebKitGTK comes with the system's packages, and WebKit with macOS.
bool web_engine_ready() {
  return true;
}

}  // namespace zelq::app
