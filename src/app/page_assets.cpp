/*
 * Serves the embedded page files by URL. The constructor keeps the file list and builds a copy of
 * /index.html with a Content-Security-Policy meta tag inserted. `find` strips the origin, query
 * and fragment from a URL. It then returns that patched index, or the embedded bytes with a MIME
 * type taken from the extension.
 */
#include "app/page_assets.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "config/app_config.hpp"
#include "domain/text.hpp"

namespace zelq::app {

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  // Matching ignores case, so "/LOGO.PNG" gives image/png; the first suffix that matches wins, and
  // anything unlisted falls back to octet-stream.
  const std::string lower = ascii_lower(path);
  for (const auto& [ext, mime] : types)
    if (lower.ends_with(ext)) return mime;
  return "application/octet-stream";
}

std::string with_csp_meta(std::string_view html, std::string_view policy) {
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">";
  const std::string lower = ascii_lower(html);
  // The meta goes right after the '>' that closes the first "<head" tag: in "<html><head lang=x>…"
  // it follows "lang=x>". With no such tag, it is put in front of the whole document.
  std::size_t at = lower.find("<head");
  if (at != std::string::npos) at = lower.find('>', at);
  if (at == std::string::npos) return meta + std::string(html);
  std::string out(html);
  out.insert(at + 1, meta);
  return out;
}

// If no file is /index.html, `m_index` stays empty and that path is served as an empty HTML body;
// if several are, the last one wins.
PageAssets::PageAssets(std::span<const EmbeddedFile> files, std::string_view policy)
    : m_files(files) {
  for (const EmbeddedFile& f : m_files) {
    if (f.path == "/index.html") {
      m_index = with_csp_meta(
          std::string_view(reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()), policy);
    }
  }
}

std::optional<PageAsset> PageAssets::find(std::string_view url) const {
  const std::string origin = std::string(config::page_origin) + "/";
  if (!url.starts_with(origin)) return std::nullopt;
  // One character of the origin's trailing '/' is kept, so "<origin>/a.js?v=1#x" becomes "/a.js",
  // the form embedded paths use.
  std::string_view path = url.substr(origin.size() - 1);
  path = path.substr(0, path.find_first_of("?#"));
  if (path == "/index.html") {
    // The span points into `m_index`, so it stays valid only while this PageAssets lives.
    return PageAsset{{reinterpret_cast<const unsigned char*>(m_index.data()), m_index.size()},
                     "text/html"};
  }
  const auto it = std::ranges::find(m_files, path, &EmbeddedFile::path);
  if (it == m_files.end()) return std::nullopt;
  return PageAsset{it->bytes, mime_type_for(path)};
}

}  // namespace zelq::app
