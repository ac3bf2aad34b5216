#include "infra/saved_tv_file.hpp"

#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

TEST(SecureStore, MissingFileIsTheEmptyRecord) {
  test::TempDir tmp;
  EXPECT_EQ(saved_tv_file::load(tmp / "nope.json"), SavedTv{});
}

TEST(SecureStore, ReadsWhatTheRulesAllow) {
  struct Case {
    std::string_view file;
    SavedTv expected;
  };
  const Case cases[] = {
      {R"({"ip":"10.0.0.5"})", {"10.0.0.5", std::nullopt, std::nullopt}},
      {R"( {"brand":"samsung","other":[1],"installed_version":null,"ip":"a"} )",
       {"a", std::nullopt, "samsung"}},
      {R"({"ip":"1","installed_version":"2.0","brand":"lg"})", {"1", "2.0", "lg"}},
      // Everything below reads as nothing saved.
      {R"({"ip":null})", {}},
      {R"({"ip":5})", {}},
      {R"({"installed_version":"1"})", {}},
      {R"({"ip":"1","brand":3})", {}},
      {R"({"ip":"1","ip":"2"})", {}},
      {R"({"ip":"1")", {}},
      {R"(["ip"])", {}},
      {"{\"ip\":\"\xFF\"}", {}},
      {R"({"ip":"1"} trailing)", {}},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    test::write_file(tmp / "tv.json", c.file);
    EXPECT_EQ(saved_tv_file::load(tmp / "tv.json"), c.expected) << c.file;
  }
}

TEST(SecureStore, WritesTheExactFileFormatIntoNewFolders) {
  test::TempDir tmp;
  const auto file = tmp / "a" / "b" / "tv.json";
  ASSERT_TRUE(saved_tv_file::save(file, {"192.168.1.20", "incluida", "lg"}));
  EXPECT_EQ(test::read_file(file),
            "{\n  \"ip\": \"192.168.1.20\",\n  \"installed_version\": \"incluida\",\n"
            "  \"brand\": \"lg\"\n}");

  ASSERT_TRUE(saved_tv_file::save(file, {"10.0.0.2", std::nullopt, std::nullopt}));
  EXPECT_EQ(test::read_file(file),
            "{\n  \"ip\": \"10.0.0.2\",\n  \"installed_version\": null,\n  \"brand\": null\n}");
  EXPECT_EQ(saved_tv_file::load(file), (SavedTv{"10.0.0.2", std::nullopt, std::nullopt}));
}

TEST(SecureStore, SaveFailureCarriesTheSystemText) {
  test::TempDir tmp;
  test::write_file(tmp / "blocker", "x");
  auto result = saved_tv_file::save(tmp / "blocker" / "tv.json", {"1", {}, {}});
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
}

TEST(SavedTvWire, IsCompactWithNulls) {
  EXPECT_EQ(json::dump_compact(json::Json(SavedTv{})),
            R"({"ip":"","installed_version":null,"brand":null})");
}

}  // namespace
}  // namespace zelq
