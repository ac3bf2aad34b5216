#include <WebView2.h>
#include <string>

#include <wx/webview.h>

#include "app/webview_platform.hpp"

namespace zelq::app::platform {
namespace {
ICoreWebView2* native(wxWebView& view) {
  return static_cast<ICoreWebView2*>(view.GetNativeBackend());
}
std::wstring wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}
}  // namespace

void evaluate_script(wxWebView& view, const std::string& script) {
  native(view)->ExecuteScript(wide(script).c_str(), nullptr);
}

// WebView2 runs scripts added this way in the top-level document only.
void add_top_frame_script(wxWebView& view, const std::string& script) {
  native(view)->AddScriptToExecuteOnDocumentCreated(wide(script).c_str(), nullptr);
}

// wx answers NewWindowRequested itself and opens nothing unless the event is allowed; the
// window vetoes every such event.
void refuse_script_windows(wxWebView&) {}

}  // namespace zelq::app::platform
