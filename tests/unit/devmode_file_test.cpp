/*
 * Tests the per-television record of Developer Mode renewal outcomes, kept in one JSON file keyed
 * by address. load gives one address's DevmodeRenewal, with every field null when the file, folder
 * or entry is missing or damaged. remember reads the file, updates that address's entry from a
 * success or a refusal text at a given time, and writes it back. In doing so it replaces damaged
 * content and drops bad entries. The tests also pin the written layout, the failure reason for
 * unwritable paths, and that concurrent writers for different televisions keep every entry.
 */
#include "infra/devmode_file.hpp"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "domain/rfc3339.hpp"
#include "infra/json.hpp"
#include "infra/os/atomic_file.hpp"
#include "support/temp_dir.hpp"

namespace zelq {

// Readable in a failed expectation.
void PrintTo(const DevmodeRenewal& r, std::ostream* os) {
  *os << json::dump_compact(json::Json(r));
}

namespace {

namespace fs = std::filesystem;
using std::chrono::sys_seconds;

// The text is parsed and truncated to whole seconds, the time type remember takes. The optional is
// dereferenced without a check, so every text passed here must parse.
sys_seconds at(std::string_view text) {
  return std::chrono::floor<std::chrono::seconds>(*parse_rfc3339(text));
}

// A default-constructed DevmodeExtension is a successful renewal; refused builds the unexpected
// alternative carrying the failure text.
const DevmodeExtension renewed{};
DevmodeExtension refused(std::string text) {
  return std::unexpected(std::move(text));
}

// Each case is read for one address. All-null is expected when the whole file is unreadable and
// when only that address's entry is damaged or absent.
TEST(DevmodeFile, ReadsWhatTheRulesAllow) {
  struct Case {
    std::string_view name, file;
    DevmodeRenewal expected;  // for 10.0.0.5
  };
  const DevmodeRenewal none{};
  // A repeated address or a repeated key anywhere makes the whole file nothing known, not just one
  // entry.
  const Case cases[] = {
      {"a renewal",
       R"({"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z","failed_at":null,"failure":null}})",
       {"2026-12-17T19:00:00Z", std::nullopt, std::nullopt}},
      {"a refusal after a renewal, keys in any order, missing keys as null, others ignored",
       R"( {"10.0.0.6":{},"10.0.0.5":{"failure":"refused","x":[1],"failed_at":"2026-12-18T01:02:03Z",
            "renewed_at":"2026-12-17T19:00:00Z"}} )",
       {"2026-12-17T19:00:00Z", "2026-12-18T01:02:03Z", "refused"}},
      {"another television only", R"({"10.0.0.6":{"renewed_at":"2026-12-17T19:00:00Z"}})", none},
      {"its entry damaged, another's fine",
       R"({"10.0.0.5":{"renewed_at":5},"10.0.0.6":{"renewed_at":"2026-12-17T19:00:00Z"}})", none},
      // Everything below is a damaged file or entry: nothing known.
      {"empty", "", none},
      {"not JSON", "renewed", none},
      {"truncated", R"({"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z")", none},
      {"trailing text", R"({"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z"}} x)", none},
      {"an array", R"([{"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z"}}])", none},
      {"a repeated address",
       R"({"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z"},"10.0.0.5":{"renewed_at":"2026-12-18T19:00:00Z"}})",
       none},
      {"a repeated key", R"({"10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z","renewed_at":null}})",
       none},
      {"entry not an object", R"({"10.0.0.5":"2026-12-17T19:00:00Z"})", none},
      {"time not a time", R"({"10.0.0.5":{"renewed_at":"yesterday"}})", none},
      {"impossible date", R"({"10.0.0.5":{"renewed_at":"2026-02-30T00:00:00Z"}})", none},
      {"failed_at a number", R"({"10.0.0.5":{"failed_at":1}})", none},
      {"failure not text", R"({"10.0.0.5":{"failure":{"text":"x"}}})", none},
      {"not UTF-8", "{\"10.0.0.5\":{\"failure\":\"\xFF\"}}", none},
  };
  // Each case gets a fresh folder, so no file carries over from the one before.
  for (const Case& c : cases) {
    test::TempDir tmp;
    test::write_file(tmp / "devmode.json", c.file);
    EXPECT_EQ(devmode_file::load(tmp / "devmode.json", "10.0.0.5"), c.expected) << c.name;
  }
}

TEST(DevmodeFile, AMissingFileOrFolderIsNothingKnown) {
  test::TempDir tmp;
  EXPECT_EQ(devmode_file::load(tmp / "devmode.json", "10.0.0.5"), DevmodeRenewal{});
  EXPECT_EQ(devmode_file::load(tmp / "no" / "devmode.json", "10.0.0.5"), DevmodeRenewal{});
  // A folder at the file's path reads the same as no file, not as a failure.
  fs::create_directories(tmp / "a folder.json");
  EXPECT_EQ(devmode_file::load(tmp / "a folder.json", "10.0.0.5"), DevmodeRenewal{});
}

TEST(DevmodeFile, RemembersEachAnswerOfOneTelevision) {
  struct Step {
    std::string_view name;
    DevmodeExtension outcome;
    std::string_view when;
    DevmodeRenewal expected;
  };
  // The steps run in order on one file. A success sets renewed_at and clears both refusal fields.
  // A refusal sets its time and text but keeps the last renewed_at, and a later refusal replaces
  // the earlier one.
  const Step steps[] = {
      {"a first refusal",
       refused("Failed to launch"),
       "2026-12-01T08:00:00Z",
       {std::nullopt, "2026-12-01T08:00:00Z", "Failed to launch"}},
      {"a success clears the refusal",
       renewed,
       "2026-12-02T08:00:00Z",
       {"2026-12-02T08:00:00Z", std::nullopt, std::nullopt}},
      {"a refusal keeps the last success",
       refused("again"),
       "2026-12-03T08:00:00Z",
       {"2026-12-02T08:00:00Z", "2026-12-03T08:00:00Z", "again"}},
      {"the last refusal is the one kept",
       refused("once more"),
       "2026-12-04T08:00:00Z",
       {"2026-12-02T08:00:00Z", "2026-12-04T08:00:00Z", "once more"}},
      {"a later success",
       renewed,
       "2026-12-05T08:00:00Z",
       {"2026-12-05T08:00:00Z", std::nullopt, std::nullopt}},
  };
  test::TempDir tmp;
  // The folder does not exist yet, so the first remember must create it.
  const fs::path file = tmp / "ZELQ TV INSTALL" / "devmode.json";  // its folder made on the way
  for (const Step& s : steps) {
    ASSERT_TRUE(devmode_file::remember(file, "10.0.0.5", s.outcome, at(s.when))) << s.name;
    EXPECT_EQ(devmode_file::load(file, "10.0.0.5"), s.expected) << s.name;
  }
}

TEST(DevmodeFile, WritesEveryTelevisionInTheFileFormat) {
  test::TempDir tmp;
  const fs::path file = tmp / "devmode.json";
  // The padded address is stored trimmed. The expected text shows two-space indentation, all three
  // fields present even when null, and no final newline.
  ASSERT_TRUE(devmode_file::remember(file, " 10.0.0.5\t", renewed, at("2026-12-17T19:00:00Z")));
  ASSERT_TRUE(devmode_file::remember(file, "192.168.1.20", refused("Failed to launch"),
                                     at("2026-12-18T07:30:00Z")));
  EXPECT_EQ(test::read_file(file),
            "{\n"
            "  \"10.0.0.5\": {\n"
            "    \"renewed_at\": \"2026-12-17T19:00:00Z\",\n"
            "    \"failed_at\": null,\n"
            "    \"failure\": null\n"
            "  },\n"
            "  \"192.168.1.20\": {\n"
            "    \"renewed_at\": null,\n"
            "    \"failed_at\": \"2026-12-18T07:30:00Z\",\n"
            "    \"failure\": \"Failed to launch\"\n"
            "  }\n"
            "}");
  // load trims its argument as well, so a trailing space still finds the entry.
  EXPECT_EQ(devmode_file::load(file, "10.0.0.5 ").renewed_at, "2026-12-17T19:00:00Z")
      << "addresses are trimmed both ways";
}

TEST(DevmodeFile, ADamagedFileIsWrittenAnewAndDamagedEntriesDropped) {
  struct Case {
    std::string_view name, before;
    std::string after;
  };
  const std::string mine =
      R"("10.0.0.5":{"renewed_at":"2026-12-17T19:00:00Z","failed_at":null,"failure":null})";
  // After remember, the file is parsed and compacted again so only content is compared, not
  // layout. A wholly damaged file ends up holding only the new entry; a sound entry from a partly
  // damaged file stays beside it.
  const Case cases[] = {
      {"not JSON", "{{{", "{" + mine + "}"},
      {"a repeated address", R"({"10.0.0.6":{},"10.0.0.6":{}})", "{" + mine + "}"},
      {"one entry damaged, another kept",
       R"({"10.0.0.7":{"renewed_at":7},"10.0.0.6":{"renewed_at":"2026-12-01T00:00:00Z"}})",
       R"({"10.0.0.6":{"renewed_at":"2026-12-01T00:00:00Z","failed_at":null,"failure":null},)"
           + mine + "}"},
  };
  for (const Case& c : cases) {
    test::TempDir tmp;
    test::write_file(tmp / "devmode.json", c.before);
    ASSERT_TRUE(devmode_file::remember(tmp / "devmode.json", "10.0.0.5", renewed,
                                       at("2026-12-17T19:00:00Z")))
        << c.name;
    EXPECT_EQ(json::dump_compact(json::Json::parse(test::read_file(tmp / "devmode.json"))), c.after)
        << c.name;
  }
}

TEST(DevmodeFile, AFailedWriteSaysWhyAndLeavesTheFileAsItWas) {
  test::TempDir tmp;
  // An ordinary file where a parent folder is needed makes the write fail, and the error carries a
  // non-empty reason.
  test::write_file(tmp / "blocker", "x");
  const auto blocked = devmode_file::remember(tmp / "blocker" / "devmode.json", "10.0.0.5", renewed,
                                              at("2026-12-17T19:00:00Z"));
  ASSERT_FALSE(blocked);
  EXPECT_FALSE(blocked.error().empty());

  // A folder where the file should be: the rename fails, and nothing is left beside it.
  fs::create_directories(tmp / "devmode.json" / "inside");
  EXPECT_FALSE(devmode_file::remember(tmp / "devmode.json", "10.0.0.5", renewed,
                                      at("2026-12-17T19:00:00Z")));
  for (const auto& entry : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(files::is_unfinished_replacement(entry.path().filename().string()))
        << entry.path();
}

// Installs and renewals of different televisions may end together; none may lose another's
// entry. (Also run under ThreadSanitizer.)
TEST(DevmodeFile, TelevisionsRememberedAtTheSameTimeAreAllKept) {
  test::TempDir tmp;
  const fs::path file = tmp / "devmode.json";
  constexpr int televisions = 8, rounds = 10;
  std::vector<std::thread> threads;
  // Eight threads each write their own address ten times to the same file. If one writer's
  // read-modify-write drops an entry another has just added, the checks below fail.
  for (int tv = 0; tv < televisions; ++tv)
    threads.emplace_back([&, tv] {
      for (int round = 0; round < rounds; ++round)
        (void)devmode_file::remember(file, "10.0.0." + std::to_string(tv + 1), renewed,
                                     at("2026-12-17T19:00:00Z"));
    });
  for (auto& t : threads) t.join();
  // Every address must still be present afterwards, with the renewal time written.
  for (int tv = 0; tv < televisions; ++tv)
    EXPECT_EQ(devmode_file::load(file, "10.0.0." + std::to_string(tv + 1)).renewed_at,
              "2026-12-17T19:00:00Z")
        << tv;
}

// A default DevmodeRenewal serialises compactly with all three keys as explicit nulls, the shape
// devmode_renewal sends to the page.
TEST(DevmodeRenewalWire, IsCompactWithNulls) {
  EXPECT_EQ(json::dump_compact(json::Json(DevmodeRenewal{})),
            R"({"renewed_at":null,"failed_at":null,"failure":null})");
}

}  // namespace
}  // namespace zelq
