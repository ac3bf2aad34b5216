// What wxWebView does not offer portably, one implementation file per platform.
#pragma once

#include <string>

class wxWebView;

namespace zelq::app::platform {

// Runs `script` in the page with the platform's own evaluation call. wx's RunScript wraps code
// in eval(), which the page's content security policy forbids. GUI thread.
void evaluate_script(wxWebView& view, const std::string& script);

// Adds `script` to run at document start in the top frame only (wx injects into every frame).
void add_top_frame_script(wxWebView& view, const std::string& script);

// Makes window.open() answer null instead of creating a view. (On GTK, wx's own handler for
// this aborts the process inside WebKit.)
void refuse_script_windows(wxWebView& view);

}  // namespace zelq::app::platform
