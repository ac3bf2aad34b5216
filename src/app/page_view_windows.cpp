// The page in WebView2 (the Edge engine), hosted directly in a plain child window. wxWidgets
// 3.2's own Edge backend cannot register a scheme (its Create passes no environment options when
// built with GCC, and RegisterHandler does nothing), so it could serve app:// neither from memory
// nor at all; here the scheme is registered with the environment (webview2_environment_windows)
// and answered from memory by a web-resource-requested filter, with real response headers.
//
// Everything runs on the GUI thread, which wx has made a COM apartment; WebView2 calls back on it.
// clang-format off
#include <windows.h>
#include <shlwapi.h>
// clang-format on

#include <wx/toplevel.h>
#include <wx/window.h>

#include "app/com_kit_windows.hpp"
#include "app/embedded_files.hpp"
#include "app/page_assets.hpp"
#include "app/page_view.hpp"
#include "app/webview2_environment_windows.hpp"
#include "app/webview2_loader_windows.hpp"
#include "app/webview2_messages_windows.hpp"
#include "config/app_config.hpp"
#include "infra/os/wide_text_windows.hpp"

namespace zelq::app {
namespace {

// What the callbacks reach; they hold it weakly, so that a view closed while WebView2 is still
// starting is never called into.
struct Core {
  PageViewHandlers handlers;
  std::vector<std::string> scripts;
  PageAssets assets{embedded_files(), config::content_security_policy};
  wxWindow* host = nullptr;
  std::string pending_url;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> view;
};

// The view could not start: the user is told why, and the window closes. From the event loop,
// since this may be called while the window is still being made.
void give_up(Core& core, HRESULT hr) {
  wxWindow* top = wxGetTopLevelParent(core.host);
  top->CallAfter([top, hr] {
    tell_cannot_start(hr);
    top->Close();
  });
}

HRESULT serve(Core& core, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  CoString uri;
  if (FAILED(args->get_Request(&request)) || FAILED(request->get_Uri(&uri.p))) return S_OK;
  const auto asset = core.assets.find(uri.utf8());
  ComPtr<IStream> body;
  int status = 404;
  const wchar_t* reason = L"Not Found";
  std::wstring headers;
  if (asset) {
    body.Attach(::SHCreateMemStream(asset->bytes.data(), static_cast<UINT>(asset->bytes.size())));
    status = 200;
    reason = L"OK";
    headers = L"Content-Type: " + widen(asset->mime) + L"\r\nContent-Security-Policy: "
              + widen(config::content_security_policy) + L"\r\nX-Content-Type-Options: nosniff";
  }
  ComPtr<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(core.environment->CreateWebResourceResponse(body.Get(), status, reason,
                                                            headers.c_str(), &response)))
    args->put_Response(response.Get());
  return S_OK;
}

void configure(ICoreWebView2& view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (FAILED(view.get_Settings(&settings))) return;
  settings->put_AreDefaultContextMenusEnabled(FALSE);
  settings->put_AreDevToolsEnabled(FALSE);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_IsWebMessageEnabled(TRUE);
  // No reload, print, find or other browser keys: the page is the whole application.
  ComPtr<ICoreWebView2Settings3> settings3;
  if (SUCCEEDED(settings->QueryInterface(IID_ICoreWebView2Settings3,
                                         reinterpret_cast<void**>(settings3.GetAddressOf()))))
    settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
}

void fit(Core& core) {
  if (!core.controller) return;
  const wxSize size = core.host->GetClientSize();
  core.controller->put_Bounds(RECT{0, 0, size.x, size.y});
}

// The controller is there: everything is set up before the first navigation.
HRESULT on_controller(const std::weak_ptr<Core>& weak, HRESULT result,
                      ICoreWebView2Controller* controller) {
  auto core = weak.lock();
  if (!core) {
    if (controller) controller->Close();
    return S_OK;
  }
  if (FAILED(result) || controller == nullptr) {
    give_up(*core, FAILED(result) ? result : E_FAIL);
    return S_OK;
  }
  core->controller = controller;
  if (const HRESULT hr = controller->get_CoreWebView2(&core->view); FAILED(hr)) {
    give_up(*core, hr);
    return S_OK;
  }
  ICoreWebView2& view = *core->view.Get();
  configure(view);
  EventRegistrationToken token{};
  auto navigating = [weak](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
    auto c = weak.lock();
    CoString uri;
    if (c && SUCCEEDED(args->get_Uri(&uri.p)) && !c->handlers.may_navigate(uri.utf8()))
      args->put_Cancel(TRUE);
    return S_OK;
  };
  view.add_NavigationStarting(handler<ICoreWebView2NavigationStartingEventHandler>(
                                  IID_ICoreWebView2NavigationStartingEventHandler, navigating)
                                  .Get(),
                              &token);
  view.add_FrameNavigationStarting(handler<ICoreWebView2NavigationStartingEventHandler>(
                                       IID_ICoreWebView2NavigationStartingEventHandler, navigating)
                                       .Get(),
                                   &token);
  view.add_NewWindowRequested(
      handler<ICoreWebView2NewWindowRequestedEventHandler>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [weak](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            args->put_Handled(TRUE);  // and no window given: window.open() answers null
            auto c = weak.lock();
            CoString uri;
            if (c && SUCCEEDED(args->get_Uri(&uri.p))) c->handlers.new_window(uri.utf8());
            return S_OK;
          })
          .Get(),
      &token);
  view.add_WebMessageReceived(
      handler<ICoreWebView2WebMessageReceivedEventHandler>(
          IID_ICoreWebView2WebMessageReceivedEventHandler,
          [weak](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            auto c = weak.lock();
            CoString source, text;
            if (c && SUCCEEDED(args->get_Source(&source.p))
                && SUCCEEDED(args->TryGetWebMessageAsString(&text.p)))
              c->handlers.message(source.utf8(), text.utf8());
            return S_OK;
          })
          .Get(),
      &token);
  const std::wstring filter = widen(config::page_scheme) + L"://*";
  view.AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  view.add_WebResourceRequested(
      handler<ICoreWebView2WebResourceRequestedEventHandler>(
          IID_ICoreWebView2WebResourceRequestedEventHandler,
          [weak](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            auto c = weak.lock();
            return c ? serve(*c, args) : S_OK;
          })
          .Get(),
      &token);
  for (const std::string& script : core->scripts)
    view.AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
  fit(*core);
  controller->put_IsVisible(TRUE);
  if (!core->pending_url.empty()) view.Navigate(widen(core->pending_url).c_str());
  core->pending_url.clear();
  return S_OK;
}

HRESULT on_environment(const std::weak_ptr<Core>& weak, HRESULT result,
                       ICoreWebView2Environment* environment) {
  auto core = weak.lock();
  if (!core) return S_OK;
  if (FAILED(result) || environment == nullptr) {
    give_up(*core, FAILED(result) ? result : E_FAIL);
    return S_OK;
  }
  core->environment = environment;
  const HRESULT hr = environment->CreateCoreWebView2Controller(
      core->host->GetHWND(),
      handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
          IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
          [weak](HRESULT r, ICoreWebView2Controller* c) { return on_controller(weak, r, c); })
          .Get());
  if (FAILED(hr)) give_up(*core, hr);
  return S_OK;
}

class EdgePageView final : public PageView {
 public:
  EdgePageView(wxWindow& parent, PageViewHandlers handlers, std::vector<std::string> scripts)
      : m_core(std::make_shared<Core>()) {
    m_core->handlers = std::move(handlers);
    m_core->scripts = std::move(scripts);
    m_core->host = new wxWindow(&parent, wxID_ANY);
    m_core->host->Bind(wxEVT_SIZE, [core = m_core.get()](wxSizeEvent& event) {
      fit(*core);
      event.Skip();
    });
    m_core->host->Bind(wxEVT_SET_FOCUS, [core = m_core.get()](wxFocusEvent& event) {
      if (core->controller)
        core->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      event.Skip();
    });
    const WebView2Loader* l = webview2_loader();
    if (l == nullptr) {
      give_up(*m_core, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
      return;
    }
    const std::wstring data = user_data_folder();
    const auto options = environment_options();
    const std::weak_ptr<Core> weak = m_core;
    const HRESULT hr = l->create_environment(
        nullptr, data.empty() ? nullptr : data.c_str(), options.Get(),
        handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [weak](HRESULT r, ICoreWebView2Environment* e) { return on_environment(weak, r, e); })
            .Get());
    if (FAILED(hr)) give_up(*m_core, hr);
  }

  // The host window goes with the frame; the engine is closed before it.
  ~EdgePageView() override {
    if (m_core->controller) m_core->controller->Close();
  }

  wxWindow& window() override { return *m_core->host; }

  void load(std::string_view url) override {
    if (m_core->view)
      m_core->view->Navigate(widen(url).c_str());
    else
      m_core->pending_url = std::string(url);
  }

  void evaluate(const std::string& script) override {
    if (m_core->view) m_core->view->ExecuteScript(widen(script).c_str(), nullptr);
  }

 private:
  std::shared_ptr<Core> m_core;
};

}  // namespace

std::unique_ptr<PageView> make_page_view(wxWindow& parent, PageViewHandlers handlers,
                                         std::vector<std::string> scripts) {
  return std::make_unique<EdgePageView>(parent, std::move(handlers), std::move(scripts));
}

bool web_engine_ready() {
  const WebView2Loader* l = webview2_loader();
  if (l == nullptr) {
    tell_loader_missing();
    return false;
  }
  CoString version;
  if (FAILED(l->browser_version(nullptr, &version.p)) || version.p == nullptr) {
    tell_runtime_missing();
    return false;
  }
  return true;
}

}  // namespace zelq::app
