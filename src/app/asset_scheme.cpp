#include "app/asset_scheme.hpp"

#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include "app/embedded_files.hpp"
#include "app/page_assets.hpp"
#include "config/app_config.hpp"

namespace zelq::app {
namespace {

class AssetSchemeHandler final : public wxWebViewHandler {
 public:
  AssetSchemeHandler()
      : wxWebViewHandler(
          wxString::FromUTF8(config::page_scheme.data(), config::page_scheme.size())),
        m_assets(embedded_files(), config::content_security_policy) {}

  // Unknown paths answer nothing, which the view reports as a failed load.
  wxFSFile* GetFile(const wxString& uri) override {
    const auto asset = m_assets.find(uri.utf8_string());
    if (!asset) return nullptr;
    // The stream reads the static bytes in place; nothing is copied here.
    return new wxFSFile(new wxMemoryInputStream(asset->bytes.data(), asset->bytes.size()), uri,
                        wxString::FromUTF8(asset->mime.data(), asset->mime.size()), wxString(),
                        wxDateTime::Now());
  }

 private:
  PageAssets m_assets;
};

}  // namespace

wxSharedPtr<wxWebViewHandler> make_asset_scheme_handler() {
  return wxSharedPtr<wxWebViewHandler>(new AssetSchemeHandler());
}

}  // namespace zelq::app
