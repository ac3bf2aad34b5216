// Files compiled into the executable by cmake/EmbedFiles.cmake.
#pragma once

#include <span>
#include <string_view>

namespace zelq::app {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/index-1a2b3c.js", ...
  std::span<const unsigned char> bytes;
};

// The page's files (the built ui/ folder).
std::span<const EmbeddedFile> embedded_files();

// The script injected into the page to give it window.__ZELQ__ (bridge.js).
std::string_view bridge_script();

}  // namespace zelq::app
