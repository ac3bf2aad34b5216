// The WebView2 environment the page's view is made in: its options, which register the page's
// scheme, and the folder where the engine keeps its profile.
#pragma once

#include <string>

#include "app/com_kit_windows.hpp"
#include "app/webview2_loader_windows.hpp"

namespace zelq::app {

// The options for CreateCoreWebView2EnvironmentWithOptions: app://localhost/... registered as a
// scheme with an authority, so that the page has an origin of its own, treated as secure (as
// https is), reachable from no origin but its own; the browser version this build targets; no
// extra browser arguments, the system's language, single sign-on off.
ComPtr<ICoreWebView2EnvironmentOptions> environment_options();

// %LOCALAPPDATA%\ZELQ TV INSTALL\WebView2: the engine's cache and profile, beside (not inside)
// the program's own data, and out of the roaming profile. Empty when the system does not say
// where that is: WebView2's default.
std::wstring user_data_folder();

}  // namespace zelq::app
