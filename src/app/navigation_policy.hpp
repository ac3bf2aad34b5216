// What may load in the window and what may leave it. The page's script channel is visible to
// whatever document the view shows, so nothing but our own page may ever be shown.
#pragma once

#include <string_view>

namespace zelq::app {

// A URL of the page's own origin (app://localhost/...).
bool is_own_page(std::string_view url);

// Navigations the view may perform: our own page, and about:blank (the view's first document).
bool may_navigate(std::string_view url);

// Links the page may open in the system browser: https URLs of the help sites the tutorials
// point to, without credentials or a port.
bool opens_in_browser(std::string_view url);

}  // namespace zelq::app
