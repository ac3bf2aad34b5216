// The web view inside the window, as the window uses it: the page's own scheme answered from
// memory, scripts at document start, a message channel from the page, script evaluation into it,
// and a say on every navigation. One implementation per web engine: wxWebView (WebKitGTK on
// Linux, WebKit on macOS) in page_view_wxwebview.cpp; on Windows, WebView2 hosted directly in
// page_view_windows.cpp, because wxWidgets 3.2's Edge backend can serve no custom scheme.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxWindow;

namespace zelq::app {

// What the view reports. Each is called on the GUI thread.
struct PageViewHandlers {
  // Whether the view may go to `url`; asked for every navigation, a frame's included.
  std::function<bool(std::string_view url)> may_navigate;
  // The page asked for a new window (window.open, a target=_blank link); none is ever made.
  std::function<void(std::string_view url)> new_window;
  // A text the page posted on the message channel; `page_url` is the document that posted it.
  std::function<void(std::string_view page_url, std::string_view text)> message;
};

class PageView {
 public:
  virtual ~PageView() = default;

  // The child window that shows the page, for the frame to lay out.
  virtual wxWindow& window() = 0;
  // Goes to `url`; a view still starting goes there once it is ready. GUI thread.
  virtual void load(std::string_view url) = 0;
  // Runs `script` in the top document with the engine's own call, which the page's content
  // security policy does not govern (wx's RunScript wraps code in eval(), which it forbids).
  // Dropped while the view is still starting. GUI thread.
  virtual void evaluate(const std::string& script) = 0;
};

// The message channel's name; the page's bridge script (bridge.js) looks for it.
inline constexpr std::string_view page_channel_name = "zelqIpc";

// Makes the view as a child of `parent`, with `scripts` injected at document start into the top
// frame, in this order. Nothing loads until load(). GUI thread.
std::unique_ptr<PageView> make_page_view(wxWindow& parent, PageViewHandlers handlers,
                                         std::vector<std::string> scripts);

// Whether the web engine the window needs is installed. When it is not (Windows without the
// WebView2 runtime), this tells the user what to install, in a native message box in the
// system's language, and returns false once the box is closed. Main thread, before the toolkit
// starts.
bool web_engine_ready();

}  // namespace zelq::app
