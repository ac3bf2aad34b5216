// What the user is told when the window cannot show the page: WebView2's runtime or loader is
// missing, or the engine failed to start. A native message box, in Spanish when the system's
// language is Spanish and otherwise in English; each returns once the box is closed. Any thread.
#pragma once

#include <windows.h>

namespace zelq::app {

// The WebView2 runtime is not installed: where to get it (a warning).
void tell_runtime_missing();

// WebView2Loader.dll is not beside the program: install it again (an error).
void tell_loader_missing();

// The engine failed with `error`: the system's text for it and its code (an error).
void tell_cannot_start(HRESULT error);

}  // namespace zelq::app
