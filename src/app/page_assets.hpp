// Serving the embedded page: which bytes and MIME type answer a URL of the page's origin. The
// content security policy travels in a <meta> tag added to index.html, because the web view's
// scheme handler cannot set response headers.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/embedded_files.hpp"

namespace zelq::app {

struct PageAsset {
  std::span<const unsigned char> bytes;
  std::string_view mime;
};

class PageAssets {
 public:
  PageAssets(std::span<const EmbeddedFile> files, std::string_view content_security_policy);

  // The file for `url` ("app://localhost/path", query and fragment ignored); nullopt for another
  // origin or an unknown path.
  std::optional<PageAsset> find(std::string_view url) const;

 private:
  std::span<const EmbeddedFile> m_files;
  std::string m_index;  // index.html with the policy
};

std::string_view mime_type_for(std::string_view path);

// `html` with a Content-Security-Policy <meta> tag right after its <head> opening tag (at the
// start when there is none, where it still precedes every script).
std::string with_csp_meta(std::string_view html, std::string_view policy);

}  // namespace zelq::app
