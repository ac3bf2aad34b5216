/*
 * Runs zelq-headless as a child process with a temporary home and an environment that keeps the
 * release host out of reach. Each test feeds request lines on standard input and checks the
 * replies on standard output, the exit code and standard error. The tests cover reading the saved
 * television record, answering many commands that overlap, rejecting bad lines and arguments, and
 * update checks that find no host.
 */
#include <gtest/gtest.h>

#include "infra/json.hpp"
#include "support/child.hpp"
#include "support/data_home.hpp"
#include "support/no_release_host.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using json::Json;

// check_update's answer when the release host cannot be reached and nothing is saved for the
// brand asked about.
const Json offline = Json::parse(
    R"({"online":false,"latest":null,"installed":null,"update_available":false,"notes":""})");

class HeadlessTest : public ::testing::Test {
 protected:
  // Each test gets a fresh home, so a tv.json written by one test never shows up in another.
  test::TempDir home;

  test::ChildResult run(const std::string& input, std::vector<std::string> args = {}) {
    test::EnvList env = test::data_home_env(home.path());
    // Without a reachable release host, every check_update answer is the `offline` reply above.
    for (auto& pair : test::no_release_host_env()) env.push_back(std::move(pair));
    auto result = test::run_child(ZELQ_HEADLESS_EXE, args, input, env);
    // A child that hangs counts as a failure, even if its output happens to match.
    EXPECT_FALSE(result.timed_out);
    return result;
  }

  // The reply lines, keyed by their id's text, parsed.
  static std::map<std::string, Json> by_id(const std::string& out) {
    std::map<std::string, Json> replies;
    for (const std::string& line : test::lines_of(out)) {
      Json j = Json::parse(line);
      // Lines without an id are skipped. The key is the id's JSON text: 1 becomes "1", "a" becomes
      // "\"a\"" and a null id becomes "null".
      if (j.contains("id")) replies[j["id"].dump()] = j;
    }
    return replies;
  }
};

TEST_F(HeadlessTest, AnswersGetSavedTvWithTheEmptyRecordAndExitsAtEndOfInput) {
  auto r = run(R"({"id":1,"cmd":"get_saved_tv","args":{}})"
               "\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, R"({"id":1,"ok":{"ip":"","installed_version":null,"brand":null}})"
                   "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(HeadlessTest, ReadsTheSavedTelevisionBelowHome) {
  test::write_file(test::data_folder(home.path()) / "tv.json",
                   "{\n  \"ip\": \"192.168.1.20\",\n  \"brand\": \"samsung\"\n}");
  auto r = run(R"({"id":"a","cmd":"get_saved_tv"})"
               "\n");
  EXPECT_EQ(r.out,
            R"({"id":"a","ok":{"ip":"192.168.1.20","installed_version":null,"brand":"samsung"}})"
            "\n");
}

TEST_F(HeadlessTest, AnswersEveryRequestOfOverlappingCommands) {
  std::string input;
  for (int i = 0; i < 20; ++i) {
    // Even ids send check_update and odd ids send get_saved_tv; for example, id 3 is get_saved_tv
    // and is answered with the empty record.
    input += R"({"id":)" + std::to_string(i) + R"(,"cmd":")"
             + (i % 2 ? "get_saved_tv" : "check_update") + "\"}\n";
  }
  auto r = run(input);
  EXPECT_EQ(r.exit_code, 0);
  const auto replies = by_id(r.out);
  ASSERT_EQ(replies.size(), 20u) << r.out;
  // Twenty distinct ids plus exactly twenty lines means no request got two replies.
  EXPECT_EQ(test::lines_of(r.out).size(), 20u);
  const Json empty = Json::parse(R"({"ip":"","installed_version":null,"brand":null})");
  for (int i = 0; i < 20; ++i) {
    // std::to_string(i) matches the key by_id builds from a numeric id.
    const Json& reply = replies.at(std::to_string(i));
    EXPECT_EQ(reply, Json({{"id", i}, {"ok", i % 2 ? empty : offline}})) << "its own answer";
  }
}

TEST_F(HeadlessTest, ShellFailuresAndBadLines) {
  // Command names are matched case-sensitively. The blank line gets no reply, while "garbage" and
  // the line without a cmd each get an "invalid request" reply.
  auto r = run(R"({"id":1,"cmd":"Get_saved_tv"})"
               "\n"
               R"({"id":2,"cmd":"start_install","args":{"ip":"192.168.1.5"}})"
               "\n"
               R"({"id":3,"cmd":"samsung_install","args":{"ip":3}})"
               "\n"
               "\n"
               "garbage\n"
               R"({"id":4})"
               "\n");
  EXPECT_EQ(r.exit_code, 0);
  auto replies = by_id(r.out);
  EXPECT_EQ(replies["1"]["err"], "unknown command: Get_saved_tv");
  EXPECT_EQ(replies["2"]["err"],
            "invalid args `passphrase` for command `start_install`: missing required key "
            "passphrase");
  EXPECT_EQ(replies["3"]["err"],
            "invalid args `ip` for command `samsung_install`: expected a string");
  EXPECT_TRUE(replies["4"]["err"].get<std::string>().starts_with("invalid request"));
  // The unparsable "garbage" line is answered with a null id, which by_id files under "null".
  EXPECT_TRUE(replies["null"]["err"].get<std::string>().starts_with("invalid request"));
  EXPECT_EQ(test::lines_of(r.out).size(), 5u) << "a blank line is no request";
  for (const std::string& line : test::lines_of(r.out))
    EXPECT_EQ(line.find("install-progress"), std::string::npos) << "no body ran";
}

TEST_F(HeadlessTest, CheckUpdateRunsWithAMissingOrNullBrand) {
  // A Samsung record: asked about LG (an absent brand), nothing of it is installed.
  test::write_file(test::data_folder(home.path()) / "tv.json",
                   R"({"ip":"10.0.0.9","installed_version":"5.1","brand":"samsung"})");
  auto r = run(R"({"id":1,"cmd":"check_update"})"
               "\n"
               R"({"id":2,"cmd":"check_update","args":{"brand":null}})"
               "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto replies = by_id(r.out);
  ASSERT_EQ(replies.size(), 2u) << r.out;
  for (const auto& [id, reply] : replies)
    EXPECT_EQ(reply, Json({{"id", Json::parse(id)}, {"ok", offline}})) << "as for LG";
}

TEST_F(HeadlessTest, RejectsUnknownOptions) {
  // Empty input is enough here: an unknown option makes it exit with code 2 and print its usage
  // before it reads any requests.
  auto r = run("", {"--bogus"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace zelq
