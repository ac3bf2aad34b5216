#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "infra/samsung/discovery.hpp"
#include "infra/samsung/install.hpp"

namespace zelq::samsung {
namespace {

TEST(ParseScan, ReadsTheToolsDocumentAndRefusesBrokenOnes) {
  struct Case {
    std::string_view name, text;
    std::string expected;  // the ScanResult's JSON, or "!" and the failure text
  };
  const Case cases[] = {
      {"full",
       R"({"ok":true,"tvs":[{"ip":"192.168.1.9","developerMode":true,"ready":false}],"localIp":"192.168.1.2","blockedByOs":true,"extra":1})",
       R"({"local_ip":"192.168.1.2","tvs":[{"ip":"192.168.1.9","developerMode":true,"ready":false}],"blocked":true})"},
      {"only ok", R"({"ok":true})", R"({"local_ip":"","tvs":[],"blocked":false})"},
      {"ip only", R"({"ok":true,"tvs":[{"ip":"x"}]})",
       R"({"local_ip":"","tvs":[{"ip":"x","developerMode":false,"ready":false}],"blocked":false})"},
      {"one element without ip empties the list",
       R"({"ok":true,"tvs":[{"ip":"a"},{"ready":true}],"localIp":"l"})",
       R"({"local_ip":"l","tvs":[],"blocked":false})"},
      {"a wrongly typed member empties the list", R"({"ok":true,"tvs":[{"ip":"a","ready":"yes"}]})",
       R"({"local_ip":"","tvs":[],"blocked":false})"},
      {"a repeated member empties the list",
       R"({"ok":true,"tvs":[{"ip":"a","ip":"b"}],"localIp":"l"})",
       R"({"local_ip":"l","tvs":[],"blocked":false})"},
      {"tvs not an array", R"({"ok":true,"tvs":{"ip":"a"}})",
       R"({"local_ip":"","tvs":[],"blocked":false})"},
      {"null localIp, text blockedByOs", R"({"ok":true,"localIp":null,"blockedByOs":"true"})",
       R"({"local_ip":"","tvs":[],"blocked":false})"},
      {"ok as text", R"({"ok":"true","tvs":[]})", "!scan failed"},
      {"ok false with error", R"({"ok":false,"error":"no network"})", "!no network"},
      {"empty error", R"({"ok":false,"error":""})", "!"},
      {"error not text", R"({"ok":false,"error":5})", "!scan failed"},
      {"not an object", "[1]", "!scan failed"},
  };
  for (const Case& c : cases) {
    auto r = parse_scan(c.text);
    if (c.expected.starts_with('!')) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.expected.substr(1)) << c.name;
    } else {
      ASSERT_TRUE(r) << c.name << ": " << r.error();
      EXPECT_EQ(json::dump_compact(json::Json(*r)), c.expected) << c.name;
    }
  }
  for (std::string_view broken :
       {"", "progress\n{\"ok\":true}", "{\"ok\":true", "{\"ok\":true} x"}) {
    auto r = parse_scan(broken);
    ASSERT_FALSE(r) << broken;
    EXPECT_TRUE(r.error().starts_with("[json.exception.parse_error")) << r.error();
  }
}

TEST(ValidIp, TakesFourDecimalOctetsUpTo255AndNothingElse) {
  for (std::string_view ok : {"192.168.1.20", " 10.0.0.1 ", "+7.+25.0.1", "010.000.1.1", "0.0.0.0",
                              "255.255.255.255", "8.8.8.8"}) {
    EXPECT_TRUE(valid_ip(ok)) << ok;
  }
  for (std::string_view bad : {"1.2.3", "1.2.3.4.", "1.2.3.4.5", "+.1.1.1", "-1.1.1.1", "256.1.1.1",
                               "1..1.1", "a.b.c.d", "+255.1.1.1", "0001.1.1.1", "", "1.2.3.4 5"}) {
    EXPECT_FALSE(valid_ip(bad)) << bad;
  }
}

TEST(StageOf, NamesTheStageALineAnnouncesAndNoneForOtherLines) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> stage;
  };
  const Case cases[] = {
      {"Sign-in is needed: opening the browser", "Login"},
      {"OPENING THE BROWSER", "Login"},
      {"Re-signing the package", "Installing"},
      {"installing on TV 192.168.1.9", "Installing"},
      {"now installing on tv", std::nullopt},
      {"Generating author certificate", "Authorizing"},
      {"Posting to Samsung", "Authorizing"},
      {"Exporting PFX", "Authorizing"},
      {"Signing package", "Authorizing"},
      {"Launching zelqIPTVpl", "Launching"},
      {"Uploading", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(stage_of(c.line), c.stage) << c.line;
}

TEST(Classify, FirstMatchingRowWins) {
  struct Case {
    std::string_view output;
    FailureCode kind;
  };
  const Case cases[] = {
      {"Error: could not connect\nerror [118, -12]", FailureCode::E_S_NOTV},
      {"TARGET OFFLINE", FailureCode::E_S_NOTV},
      {"no Samsung TV answers", FailureCode::E_S_NOTV},
      {"ERROR: NO SIGN-IN ARRIVED", FailureCode::E_S_LOGIN},
      {"sign-in server on port 4794 failed", FailureCode::E_S_LOGIN},
      {"port 4794 busy", FailureCode::E_S_INSTALL},
      {"install failed [118, -12]", FailureCode::E_S_CERT},
      {"Invalid certificate chain", FailureCode::E_S_CERT},
      {"the TV rejected the package", FailureCode::E_S_CERT},
      {"different certificate (allow-remove)", FailureCode::E_S_INSTALL},
      {"", FailureCode::E_S_INSTALL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_string(classify(c.output)), to_string(c.kind)) << c.output;
}

TEST(LastError, LastLineBeginningWithError) {
  EXPECT_EQ(last_error("error: first\nsomething\nERROR: No sign-in arrived\r\ntrailer\n"),
            "ERROR: No sign-in arrived");
  EXPECT_EQ(last_error("Errors everywhere"), "Errors everywhere");
  EXPECT_EQ(last_error("  error: indented\nnothing"), "");
  EXPECT_EQ(last_error(""), "");
}

}  // namespace
}  // namespace zelq::samsung
