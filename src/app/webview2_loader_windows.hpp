// WebView2's loader (WebView2Loader.dll, shipped beside the program): the two functions of it
// this program calls.
#pragma once

// clang-format off
#include <windows.h>
#include <WebView2.h>
// clang-format on

namespace zelq::app {

struct WebView2Loader {
  // CreateCoreWebView2EnvironmentWithOptions
  HRESULT(STDAPICALLTYPE* create_environment)
  (PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) = nullptr;
  // GetAvailableCoreWebView2BrowserVersionString
  HRESULT(STDAPICALLTYPE* browser_version)(PCWSTR browser_folder, LPWSTR* version) = nullptr;
};

// The loader in the program's folder, never one found on the search path; loaded at the first
// call and kept loaded. Null when it is missing or lacks either function. Any thread.
const WebView2Loader* webview2_loader();

}  // namespace zelq::app
