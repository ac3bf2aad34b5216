// The application's one window and the policy of its page.
#pragma once

#include <array>
#include <string_view>

#include "config/identity.hpp"

namespace zelq::config {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width, height;
  int min_width, min_height;
};
inline constexpr WindowConfig main_window{
    .label = "main",
    .title = product_name,
    .width = 960,
    .height = 700,
    .min_width = 720,
    .min_height = 560,
};

// The page is served from memory under this origin; nothing else may load in the window.
inline constexpr std::string_view page_scheme = "app";
inline constexpr std::string_view page_origin = "app://localhost";
inline constexpr std::string_view page_entry = "app://localhost/index.html";

// The page reaches the shell only through the script message channel, which no CSP directive
// governs, so it needs no network access at all: connect-src admits nothing. Frames are refused
// because the message channel is visible to every frame.
inline constexpr std::string_view content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; connect-src 'none'; frame-src 'none'";

// Links the page may open in the system browser (the help sites its tutorials point to).
inline constexpr std::array<std::string_view, 2> external_link_hosts = {
    "webostv.developer.lge.com",
    "account.samsung.com",
};

// Self-update: the document the shell's updater reads, below the release host.
inline constexpr std::string_view updater_document_path = "/webos/installer/latest.json";

}  // namespace zelq::config
