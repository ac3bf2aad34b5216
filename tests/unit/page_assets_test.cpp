#include "app/page_assets.hpp"

#include <gtest/gtest.h>

#include "app/navigation_policy.hpp"

namespace zelq::app {
namespace {

// Views the string's bytes without copying; the literals passed here live for the whole program,
// so the spans stay valid.
std::span<const unsigned char> bytes(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(PageAssets, ServesOurPathsWithTheirTypesAndNothingElse) {
  const EmbeddedFile files[] = {
      {"/index.html", bytes("<html><head><title>t</title></head></html>")},
      {"/assets/index-abc.js", bytes("export {}")},
      {"/assets/index-abc.css", bytes("body{}")},
      {"/logo-header.png", bytes("PNG")},
  };
  // The second argument is the policy that find writes into index.html as a meta tag right after
  // <head>.
  const PageAssets assets(files, "default-src 'self'");

  // The query and fragment are ignored when the path is looked up.
  auto js = assets.find("app://localhost/assets/index-abc.js?v=1#x");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->mime, "text/javascript");
  EXPECT_EQ(assets.find("app://localhost/assets/index-abc.css")->mime, "text/css");
  EXPECT_EQ(assets.find("app://localhost/logo-header.png")->mime, "image/png");

  auto index = assets.find("app://localhost/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->mime, "text/html");
  EXPECT_EQ(
      std::string_view(reinterpret_cast<const char*>(index->bytes.data()), index->bytes.size()),
      "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'self'\"><title>t</title></head></html>");

  // Refused: an unknown file, any other host (including one that only starts with "localhost"),
  // another scheme, and a ".." path even though it would lead to index.html.
  for (std::string_view url :
       {"app://localhost/missing.js", "app://evil/index.html", "app://localhost.evil/index.html",
        "http://localhost/index.html", "app://localhost/../index.html"}) {
    EXPECT_FALSE(assets.find(url)) << url;
  }
}

// Extensions match regardless of case ("B.JS"); a name without one gets application/octet-stream.
TEST(MimeTypes, ModulesAreJavaScriptAndUnknownIsOpaque) {
  EXPECT_EQ(mime_type_for("/a/B.JS"), "text/javascript");
  EXPECT_EQ(mime_type_for("/icon.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("/blob"), "application/octet-stream");
}

// The bare origin without a path and about:srcdoc are refused, though about:blank is allowed.
TEST(NavigationPolicy, OnlyOurPageAndBlankMayLoad) {
  EXPECT_TRUE(may_navigate("app://localhost/index.html"));
  EXPECT_TRUE(may_navigate("about:blank"));
  for (std::string_view url :
       {"http://127.0.0.1:8080/", "https://example.com/", "app://localhost",
        "app://localhostx/index.html", "file:///etc/passwd", "data:text/html,hi", "about:srcdoc"}) {
    EXPECT_FALSE(may_navigate(url)) << url;
  }
}

// Only https on the default port with no user part is accepted; a host that merely begins with an
// allowed name is refused.
TEST(NavigationPolicy, OnlyTheHelpSitesOpenInTheBrowser) {
  EXPECT_TRUE(opens_in_browser("https://webostv.developer.lge.com/develop/getting-started"));
  EXPECT_TRUE(opens_in_browser("https://account.samsung.com"));
  for (std::string_view url :
       {"http://account.samsung.com/", "https://account.samsung.com.evil.net/",
        "https://user@account.samsung.com/", "https://account.samsung.com:8443/",
        "https://example.com/", "javascript:alert(1)"}) {
    EXPECT_FALSE(opens_in_browser(url)) << url;
  }
}

}  // namespace
}  // namespace zelq::app
