// The page in WebView2 (the Edge engine), hosted directly in a plain child window. wxWidgets
// 3.2's own Edge backend cannot register a scheme (its Create passes no environment options when
// built with GCC, and RegisterHandler does nothing), so it could serve app:// neither from memory
// nor at all; here the scheme is registered with the environment and answered from memory by a
// web-resource-requested filter, with real response headers.
//
// WebView2Loader.dll (beside the program) is loaded from the program's folder only. Everything
// runs on the GUI thread, which wx has made a COM apartment; WebView2 calls back on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <knownfolders.h>
// clang-format on

#include <WebView2.h>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <functional>
#include <system_error>
#include <wrl/client.h>

#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "app/embedded_files.hpp"
#include "app/page_assets.hpp"
#include "app/page_view.hpp"
#include "config/app_config.hpp"
#include "infra/os/windows_text.hpp"

namespace zelq::app {
namespace {

using Microsoft::WRL::ComPtr;

// The browser version this build's SDK targets, read from the SDK by the build.
constexpr const wchar_t* target_browser_version = ZELQ_WEBVIEW2_TARGET_VERSION;

// ---- The loader ----------------------------------------------------------------------------

using CreateEnvironment =
    HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
using BrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);

struct Loader {
  CreateEnvironment create_environment = nullptr;
  BrowserVersion browser_version = nullptr;
};

// The loader beside the program, never one found on the search path; loaded once, kept loaded.
const Loader* loader() {
  static const Loader loaded = [] {
    Loader l;
    HMODULE dll =
        ::LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (dll == nullptr) return l;
    l.create_environment = reinterpret_cast<CreateEnvironment>(
        reinterpret_cast<void*>(::GetProcAddress(dll, "CreateCoreWebView2EnvironmentWithOptions")));
    l.browser_version = reinterpret_cast<BrowserVersion>(reinterpret_cast<void*>(
        ::GetProcAddress(dll, "GetAvailableCoreWebView2BrowserVersionString")));
    return l;
  }();
  return loaded.create_environment && loaded.browser_version ? &loaded : nullptr;
}

// ---- Texts for the user --------------------------------------------------------------------

bool spanish_system() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_SPANISH;
}

struct Texts {
  const wchar_t* runtime_missing;
  const wchar_t* loader_missing;
  const wchar_t* cannot_start;  // followed by the system's error text
};

constexpr Texts spanish{
    L"ZELQ TV INSTALL necesita Microsoft Edge WebView2 Runtime, que no está instalado en este "
    L"equipo.\n\nDescárgalo gratis de Microsoft en "
    L"https://go.microsoft.com/fwlink/p/?LinkId=2124703 (o busca «WebView2 Runtime» en "
    L"microsoft.com), instálalo y vuelve a abrir ZELQ TV INSTALL.",
    L"Falta el archivo WebView2Loader.dll junto a ZELQ TV INSTALL. Vuelve a instalar el "
    L"programa.",
    L"No se pudo iniciar la ventana de ZELQ TV INSTALL (WebView2): ",
};
constexpr Texts english{
    L"ZELQ TV INSTALL needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
    L"computer.\n\nDownload it free from Microsoft at "
    L"https://go.microsoft.com/fwlink/p/?LinkId=2124703 (or search microsoft.com for “WebView2 "
    L"Runtime”), install it and open ZELQ TV INSTALL again.",
    L"The file WebView2Loader.dll is missing beside ZELQ TV INSTALL. Please install the program "
    L"again.",
    L"The ZELQ TV INSTALL window could not start (WebView2): ",
};

const Texts& texts() {
  return spanish_system() ? spanish : english;
}

void tell(const std::wstring& text, UINT icon) {
  const std::wstring title = widen(config::product_name);
  ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | icon | MB_SETFOREGROUND);
}

std::wstring error_text(HRESULT hr) {
  wchar_t code[16];
  std::swprintf(code, 16, L" (0x%08lX)", static_cast<unsigned long>(hr));
  return widen(std::system_category().message(hr)) + code;
}

// ---- Small COM helpers ---------------------------------------------------------------------

// A string WebView2 allocated, freed when it goes.
struct CoString {
  LPWSTR p = nullptr;
  ~CoString() { ::CoTaskMemFree(p); }
  std::string utf8() const { return p ? narrow(p) : std::string(); }
};

// A copy of `text` that WebView2 frees.
HRESULT co_string(const std::wstring& text, LPWSTR* out) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (*out == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// IUnknown for an object of one or more interfaces; `Self::is(iid)` answers which. Objects are
// made and released on the GUI thread, but WebView2 may hold them elsewhere: counts are atomic.
template <class Self, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = static_cast<Self*>(this)->find(iid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete static_cast<Self*>(this);
    return left;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

template <class Object>
ComPtr<Object> adopt(Object* object) {
  ComPtr<Object> p;
  p.Attach(object);
  return p;
}

// A completion or event handler calling a function; `Method` is the interface's Invoke.
template <class Interface, class Method>
class Handler;
template <class Interface, class... Args>
class Handler<Interface, HRESULT (Interface::*)(Args...)> final
    : public ComObject<Handler<Interface, HRESULT (Interface::*)(Args...)>, Interface> {
 public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> f) : m_iid(iid), m_f(std::move(f)) {}
  void* find(REFIID iid) {
    return IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, m_iid) ? static_cast<Interface*>(this)
                                                                   : nullptr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return m_f(args...); }

 private:
  const IID& m_iid;
  std::function<HRESULT(Args...)> m_f;
};

template <class Interface, class F>
ComPtr<Interface> handler(const IID& iid, F f) {
  using H = Handler<Interface, decltype(&Interface::Invoke)>;
  ComPtr<Interface> p;
  p.Attach(new H(iid, std::move(f)));
  return p;
}

// ---- The environment's options: the page's scheme ------------------------------------------

// app://localhost/...: a scheme with an authority, so that the page has an origin of its own,
// treated as secure (as https is), reachable from no origin but its own.
class SchemeRegistration final
    : public ComObject<SchemeRegistration, ICoreWebView2CustomSchemeRegistration> {
 public:
  void* find(REFIID iid) {
    return IsEqualIID(iid, IID_IUnknown)
                   || IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)
               ? static_cast<ICoreWebView2CustomSchemeRegistration*>(this)
               : nullptr;
  }
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    return co_string(widen(config::page_scheme), name);
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  // The page's own origin, for its requests that carry an Origin header (its script module).
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    auto** list = static_cast<LPWSTR*>(::CoTaskMemAlloc(sizeof(LPWSTR)));
    if (list == nullptr) return E_OUTOFMEMORY;
    if (const HRESULT hr = co_string(widen(config::page_origin), &list[0]); FAILED(hr)) {
      ::CoTaskMemFree(list);
      return hr;
    }
    *count = 1;
    *origins = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }
};

class EnvironmentOptions final
    : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions,
                       ICoreWebView2EnvironmentOptions4> {
 public:
  void* find(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions))
      return static_cast<ICoreWebView2EnvironmentOptions*>(this);
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4))
      return static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    return nullptr;
  }
  // No extra browser arguments, the system's language, single sign-on off.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return co_string(L"", value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return co_string(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return co_string(target_browser_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    auto** list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        ::CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (list == nullptr) return E_OUTOFMEMORY;
    list[0] = new SchemeRegistration();  // the caller releases it
    *count = 1;
    *registrations = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }
};

// %LOCALAPPDATA%\ZELQ TV INSTALL\WebView2: the engine's cache and profile, beside (not inside)
// the program's own data, and out of the roaming profile. Empty: WebView2's default.
std::wstring user_data_folder() {
  PWSTR base = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)))
    folder = std::wstring(base) + L"\\" + widen(config::product_name) + L"\\WebView2";
  ::CoTaskMemFree(base);
  return folder;
}

// ---- The view ------------------------------------------------------------------------------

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
    tell(texts().cannot_start + error_text(hr), MB_ICONERROR);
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
    const Loader* l = loader();
    if (l == nullptr) {
      give_up(*m_core, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
      return;
    }
    const std::wstring data = user_data_folder();
    auto options = adopt(new EnvironmentOptions());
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
  const Loader* l = loader();
  if (l == nullptr) {
    tell(texts().loader_missing, MB_ICONERROR);
    return false;
  }
  CoString version;
  if (FAILED(l->browser_version(nullptr, &version.p)) || version.p == nullptr) {
    tell(texts().runtime_missing, MB_ICONWARNING);
    return false;
  }
  return true;
}

}  // namespace zelq::app
