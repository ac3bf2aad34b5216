/*
 * Reaches the WebKitGTK view behind a wxWebView and uses WebKit's own calls to do three things. It
 * runs scripts, registers a user script that runs at document start in the top frame, and replaces
 * the handler for new-window requests. Each function gets the native view through native().
 */
#include <webkit2/webkit2.h>
#include <wx/webview.h>

#include "app/webview_platform.hpp"

namespace zelq::app::platform {
namespace {

WebKitWebView* native(wxWebView& view) {
  // WEBKIT_WEB_VIEW is GObject's checked cast of the backend pointer wx exposes.
  return WEBKIT_WEB_VIEW(view.GetNativeBackend());
}

// Handler for WebKit's "create" signal. Returning null tells WebKit that no view was created, so
// window.open() in the page yields null.
GtkWidget* no_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

}  // namespace

void evaluate_script(wxWebView& view, const std::string& script) {
  // The script's length is passed explicitly. With no cancellable and no callback, the result and
  // any error are discarded.
  webkit_web_view_evaluate_javascript(native(view), script.data(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void add_top_frame_script(wxWebView& view, const std::string& script) {
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(native(view)),
                                         user_script);
  // The content manager keeps its own reference, so dropping ours here leaves the script
  // registered.
  webkit_user_script_unref(user_script);
}

void refuse_script_windows(wxWebView& view) {
  WebKitWebView* web = native(view);
  // Disconnects the "create" handlers whose user data is this wxWebView (wx's own) before
  // connecting no_view, so that only no_view answers the signal.
  g_signal_handlers_disconnect_matched(
      web, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr, &view);
  g_signal_connect(web, "create", G_CALLBACK(no_view), nullptr);
}

}  // namespace zelq::app::platform
