#import <WebKit/WebKit.h>

#include <wx/webview.h>

#include "app/webview_platform.hpp"

namespace zelq::app::platform {
namespace {
WKWebView* native(wxWebView& view) {
  return (__bridge WKWebView*)view.GetNativeBackend();
}
NSString* text(const std::string& s) {
  return [[NSString alloc] initWithBytes:s.data() length:s.size() encoding:NSUTF8StringEncoding];
}
}  // namespace

void evaluate_script(wxWebView& view, const std::string& script) {
  [native(view) evaluateJavaScript:text(script) completionHandler:nil];
}

void add_top_frame_script(wxWebView& view, const std::string& script) {
  WKUserScript* user_script =
      [[WKUserScript alloc] initWithSource:text(script)
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [native(view).configuration.userContentController addUserScript:user_script];
}

// wx's WKUIDelegate creates no view unless the new-window event is allowed, and the window
// vetoes every such event.
void refuse_script_windows(wxWebView&) {}

}  // namespace zelq::app::platform
