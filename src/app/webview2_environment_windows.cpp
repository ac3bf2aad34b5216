/*
 * Supplies WebView2 with two hand-made COM objects, the environment options and the page's custom
 * scheme registration, and picks the engine's profile folder. EnvironmentOptions answers each
 * getter with a fixed value and refuses each setter with E_NOTIMPL, so nobody can change the
 * options after they are made. When asked, it hands out a fresh SchemeRegistration, which likewise
 * describes one secure scheme with an authority and one allowed origin. The arrays handed to
 * WebView2 are allocated with CoTaskMemAlloc, for the caller to free.
 */
#include "app/webview2_environment_windows.hpp"

// clang-format off
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
// clang-format on

#include "config/app_config.hpp"

namespace zelq::app {
namespace {

// The browser version this build's SDK targets, read from the SDK by the build.
constexpr const wchar_t* target_browser_version = ZELQ_WEBVIEW2_TARGET_VERSION;

// app://localhost/...: a scheme with an authority, so that the page has an origin of its own,
// treated as secure (as https is), reachable from no origin but its own.
class SchemeRegistration final
    : public ComObject<SchemeRegistration, ICoreWebView2CustomSchemeRegistration> {
 public:
  // Only IUnknown and the registration interface are answered, both through the same base pointer;
  // any other interface ID gets null.
  void* find(REFIID iid) {
    return IsEqualIID(iid, IID_IUnknown)
                   || IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration)
               ? static_cast<ICoreWebView2CustomSchemeRegistration*>(this)
               : nullptr;
  }
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override {
    // The scheme's name comes from config::page_scheme, widened for the engine's wide-string API.
    return co_string(widen(config::page_scheme), name);
  }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  // Every setter is refused, so the registration's values stay fixed.
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  // The page's own origin, for its requests that carry an Origin header (its script module).
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    // One slot for the one origin; the caller frees the array along with the string in it.
    auto** list = static_cast<LPWSTR*>(::CoTaskMemAlloc(sizeof(LPWSTR)));
    if (list == nullptr) return E_OUTOFMEMORY;
    // If the string cannot be made, the array is freed here and count and origins are left
    // untouched.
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
  // IUnknown maps to the first interface; the base options interface and version 4, which carries
  // the scheme registrations, each get their own cast.
  void* find(REFIID iid) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions))
      return static_cast<ICoreWebView2EnvironmentOptions*>(this);
    if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4))
      return static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    return nullptr;
  }
  // No extra browser arguments, the system's language, single sign-on off.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    // An empty string is returned rather than null, here and for the language.
    return co_string(L"", value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return co_string(L"", value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    // The build's target version, so that WebView2 can compare the installed runtime with it.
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
    // A new object on every call, never shared between calls.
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

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environment_options() {
  // Each call makes a new options object.
  return adopt<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions());
}

std::wstring user_data_folder() {
  PWSTR base = nullptr;
  std::wstring folder;
  // A failed lookup leaves folder empty, which means WebView2's default; e.g. a base of C:\X\Local
  // gives C:\X\Local\<product name>\WebView2.
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)))
    folder = std::wstring(base) + L"\\" + widen(config::product_name) + L"\\WebView2";
  ::CoTaskMemFree(base);
  return folder;
}

}  // namespace zelq::app
