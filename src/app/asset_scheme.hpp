// The app:// scheme handler that serves the embedded page from memory.
#pragma once

#include <wx/sharedptr.h>

class wxWebViewHandler;

namespace zelq::app {

wxSharedPtr<wxWebViewHandler> make_asset_scheme_handler();

}  // namespace zelq::app
