// What the runner keeps of a tool that prints more than it keeps, and what the readers of that
// output make of it.
#include "infra/process/capped_output.hpp"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "domain/tv_apps.hpp"
#include "infra/json.hpp"
#include "infra/process/tool_runner.hpp"
#include "infra/samsung/discovery.hpp"
#include "infra/samsung/install.hpp"
#include "support/env_guard.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using namespace std::chrono_literals;
constexpr std::size_t kept_whole = CappedOutput::head_size + CappedOutput::tail_size;

// `bytes` read into `output` in reads of at most `read_size`, as a pipe hands them over.
CappedOutput::Kept capture(std::string_view bytes, std::size_t read_size) {
  CappedOutput output;
  while (!bytes.empty()) {
    const std::span<char> room = output.space();
    const std::size_t n = std::min({room.size(), read_size, bytes.size()});
    std::memcpy(room.data(), bytes.data(), n);
    output.commit(n);
    bytes.remove_prefix(n);
  }
  return output.take();
}

// Lines "line N\n" from `first`, `count` of them.
std::string numbered_lines(std::size_t first, std::size_t count) {
  std::string text;
  for (std::size_t i = first; i < first + count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(CappedOutput, KeepsEverythingUpToTheCap) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{16 * 1024 + 1}, CappedOutput::head_size,
        CappedOutput::head_size + 7, kept_whole}) {
    for (const std::size_t read_size : {std::size_t{1000}, std::size_t{65536}, kept_whole}) {
      std::string bytes(size, 'x');
      for (std::size_t i = 0; i < size; i += 97) bytes[i] = static_cast<char>('a' + i % 26);
      const auto kept = capture(bytes, read_size);
      EXPECT_EQ(kept.bytes, bytes) << size << " in reads of " << read_size;
      EXPECT_EQ(kept.dropped, 0u);
    }
  }
}

// Beyond the cap: the first and the last lines, whole, in order, and the count of what went.
TEST(CappedOutput, KeepsWholeLinesOfTheHeadAndTheTail) {
  for (const std::size_t extra : {std::size_t{1}, std::size_t{5000}, CappedOutput::tail_size - 3,
                                  CappedOutput::tail_size * 3 + 11}) {
    const std::string bytes = numbered_lines(0, (kept_whole + extra) / 11 + 1);
    const auto kept = capture(bytes, 65536);
    SCOPED_TRACE(extra);
    ASSERT_GT(kept.dropped, 0u);
    EXPECT_EQ(kept.bytes.size() + kept.dropped, bytes.size());
    EXPECT_LE(kept.bytes.size(), kept_whole);
    EXPECT_GT(kept.bytes.size(), kept_whole - 64) << "no more than a line lost at each cut";
    EXPECT_TRUE(kept.bytes.starts_with("line 0\nline 1\n"));
    EXPECT_TRUE(bytes.ends_with(kept.bytes.substr(kept.bytes.size() - 100)));
    // Each line kept is one that was printed: no line is made of two halves.
    const std::size_t cut = bytes.rfind('\n', CappedOutput::head_size - 1) + 1;
    const std::string head = kept.bytes.substr(0, cut), tail = kept.bytes.substr(cut);
    EXPECT_TRUE(bytes.starts_with(head));
    EXPECT_TRUE(bytes.ends_with(tail));
    EXPECT_TRUE(head.ends_with('\n') && (tail.empty() || tail.starts_with("line ")));
  }
}

TEST(CappedOutput, OneEndlessLineKeepsNothingOfItsMiddle) {
  const auto kept = capture(std::string(kept_whole + 10, 'x'), 65536);
  EXPECT_EQ(kept.bytes, "") << "no part of a cut line is kept";
  EXPECT_EQ(kept.dropped, kept_whole + 10);
}

const std::filesystem::path helper = ZELQ_TEST_CHILD_EXE;

std::expected<ToolOutput, RunFailure> run(std::vector<std::string> args,
                                          LineCallback on_line = {}) {
  return test::run_to_end(
      run_tool(helper, std::move(args), {}, ToolLimits{.overall = 60s}, std::move(on_line)));
}

// A tool printing far more than is kept runs to its end (its output is drained all along), the
// kept bytes stay bounded, and every line still reaches the line callback.
TEST(ToolOutputCap, ATalkativeToolIsDrainedToItsEndWithItsHeadAndTailKept) {
  constexpr long lines = 500'000;  // 10 MB on each output
  std::size_t seen = 0;
  auto r = run({"out", "first\n", "err", "first\n", "many", std::to_string(lines), "out",
                "0123456789 abcdefgh\n", "many", std::to_string(lines), "err",
                "0123456789 abcdefgh\n", "out", "last\n", "err", "last\n"},
               [&](std::string_view) { return ++seen, false; });
  ASSERT_TRUE(r) << run_failure_text(r.error());
  EXPECT_TRUE(r->exit.success());
  for (const auto* kept : {&r->out, &r->err}) {
    EXPECT_LE(kept->size(), kept_whole);
    EXPECT_TRUE(kept->starts_with("first\n0123456789 abcdefgh\n"));
    EXPECT_TRUE(kept->ends_with("0123456789 abcdefgh\nlast\n"));
  }
  const std::uint64_t printed = 6 + 20 * std::uint64_t{lines} + 5;
  EXPECT_EQ(r->out.size() + r->out_dropped, printed);
  EXPECT_EQ(r->err.size() + r->err_dropped, printed);
  EXPECT_EQ(seen, lines + 2);
}

// The Samsung tool's documents, too long to be kept whole: a cut document is never read as a
// shorter one.
class CutDocumentTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::EnvGuard scenario_file{"FAKE_SAMSUNG_SCENARIO", (dir / "scenario.json").string()};
  samsung::SamsungCli cli{
      std::filesystem::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
      dir / "data"};

  // `sub` prints `text` on standard output.
  void prints(std::string_view sub, const std::string& text) {
    json::Json line, step, scenario;
    line["out"] = text;
    line["raw"] = true;
    step["lines"] = json::Json::array({line});
    scenario[std::string(sub)] = json::Json::array({step});
    test::write_file(dir / "scenario.json", scenario.dump());
  }

  // A list of `count` televisions, one a line, as a tool that pretty-prints would print it: any
  // run of its lines between the first and the last reads as a list as well.
  static std::string televisions(std::size_t count) {
    std::string doc = "{\n\"ok\": true,\n\"tvs\": [\n";
    for (std::size_t i = 0; i < count; ++i)
      doc += R"({"ip": "192.168.1.10", "ready": true},)"
             "\n";
    return doc
           + R"({"ip": "192.168.1.11", "ready": true})"
             "\n]\n}\n";
  }
};

TEST_F(CutDocumentTest, ADiscoveryDocumentTooLongToKeepFails) {
  prints("scan", televisions(1000));
  auto small = test::run_to_end(samsung::scan(cli));
  ASSERT_TRUE(small) << to_wire(small.error());
  EXPECT_EQ(small->tvs.size(), 1001u) << "the fixture itself reads";

  prints("scan", televisions(60'000));  // about 2.5 MB
  auto cut = test::run_to_end(samsung::scan(cli));
  ASSERT_FALSE(cut) << cut->tvs.size() << " televisions read from a cut document";
  EXPECT_EQ(to_wire(cut.error()), "E_RUNTIME|" + std::string(samsung::scan_too_long));
}

TEST_F(CutDocumentTest, AnInstalledListTooLongToKeepIsNeverTakenForTheAppsAbsence) {
  const std::string others = [] {
    std::string list;
    for (int i = 0; i < 100'000; ++i) list += "org.example.app" + std::to_string(i) + " 1.0\n";
    return list;
  }();
  const std::string app = std::string(samsung_app_id) + " 5.1\n";
  struct Case {
    const char* what;
    std::string list;
    std::string expected;  // the failure, or "" for success
  };
  const Case cases[] = {
      {"in the middle, which is not kept", others + app + others,
       "E_S_INSTALL|" + std::string(samsung::installed_list_too_long)},
      {"at the end", others + app, ""},
      {"at the start", app + others, ""},
  };
  for (const Case& c : cases) {
    prints("installed", c.list);
    auto r = test::run_to_end(samsung::confirm(cli, "192.168.1.10", [](std::string_view) {}));
    EXPECT_EQ(r ? std::string() : to_wire(r.error()), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zelq
