/*
 * Loads WebView2's loader once, from the program's own folder only, and hands out its two entry
 * points. A C++ function-local static is initialised once and thread-safely, which is why any
 * thread may call this.
 */
#include "app/webview2_loader_windows.hpp"

namespace zelq::app {

const WebView2Loader* webview2_loader() {
  static const WebView2Loader loaded = [] {
    WebView2Loader l;
    HMODULE dll =
        ::LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (dll == nullptr) return l;
    l.create_environment = reinterpret_cast<decltype(l.create_environment)>(
        reinterpret_cast<void*>(::GetProcAddress(dll, "CreateCoreWebView2EnvironmentWithOptions")));
    l.browser_version = reinterpret_cast<decltype(l.browser_version)>(reinterpret_cast<void*>(
        ::GetProcAddress(dll, "GetAvailableCoreWebView2BrowserVersionString")));
    return l;
  }();
  // The DLL stays loaded even when an entry point is missing, so every call gives null again.
  return loaded.create_environment && loaded.browser_version ? &loaded : nullptr;
}

}  // namespace zelq::app
