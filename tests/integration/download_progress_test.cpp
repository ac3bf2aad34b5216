// How far a package download is, as zelq-headless reports it while an install of either brand
// downloads from a real nginx at a home line's pace: the pace of the reports, their values, and
// the last one holding the whole package.
#include <thread>

#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "support/headless.hpp"
#include "support/lg_testbed.hpp"
#include "support/release_host.hpp"

namespace zelq {
namespace {

using json::Json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct TimedEvent {
  Clock::time_point at;  // when the line arrived
  Json line;
};

// One request through zelq-headless, its output lines with the moment each arrived.
std::vector<TimedEvent> run_timed(const Json& request, const std::vector<std::string>& args,
                                  const test::EnvList& env, const fs::path& output) {
  test::BackgroundChild child(ZELQ_HEADLESS_EXE, args, env, output);
  child.write_input(request.dump() + "\n");
  child.close_input();
  std::vector<TimedEvent> lines;
  std::size_t consumed = 0;
  auto take = [&] {
    const std::string text = test::read_file(output);
    for (std::size_t end; (end = text.find('\n', consumed)) != std::string::npos;
         consumed = end + 1) {
      const std::string line = text.substr(consumed, end - consumed);
      lines.push_back({Clock::now(), Json::parse(line, nullptr, false)});
    }
  };
  const auto deadline = Clock::now() + std::chrono::seconds(90);
  while (!child.wait(std::chrono::milliseconds(0)) && Clock::now() < deadline) {
    take();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  take();
  return lines;
}

std::vector<TimedEvent> of_event(const std::vector<TimedEvent>& lines, std::string_view name) {
  std::vector<TimedEvent> out;
  for (const auto& l : lines)
    if (l.line.is_object() && l.line.value("event", "") == name) out.push_back(l);
  return out;
}

std::ptrdiff_t position_of(const std::vector<TimedEvent>& lines, const Json& line) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].line == line) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

class DownloadProgressTest : public ::testing::Test {
 protected:
  test::LgTestbed bed;
  test::ReleaseHost host{test::configured_release_port()};
  std::string package = crypto::hex_lower(crypto::sha256("seed"));
  int runs = 0;

  void SetUp() override {
    while (package.size() < 1'000'000) package += package;  // a few seconds at /paced/
  }

  // Both brands' feeds name `path` on the host, which serves the package there.
  void publish(const std::string& path) {
    host.put(path, package);
    const std::string digest = crypto::hex_lower(crypto::sha256(package));
    host.put_signed("/webos/latest.json",
                    test::manifest_json("7.0", "com.zelq.iptvplayer", host.url(path), digest));
    host.put_signed("/samsung/latest.json", test::manifest_json("7.0", "zelqIPTVpl.VADIZIVUZadado",
                                                                host.url(path), digest));
  }

  // An install whose address is refused once the package is in hand: the download, then the
  // first stage after it, and no tool is started.
  std::vector<TimedEvent> install(std::string_view brand) {
    const Json request =
        brand == "lg" ? Json{{"id", 1},
                             {"cmd", "start_install"},
                             {"args", {{"ip", "8.8.8.8"}, {"passphrase", "A1B2C3"}}}}
                      : Json{{"id", 1}, {"cmd", "samsung_install"}, {"args", {{"ip", "10.0.0"}}}};
    return run_timed(request, {"--resources", bed.resources().string()},
                     {{"HOME", bed.home().string()}, {"TMPDIR", bed.tmp().string()}},
                     bed.tmp().parent_path() / ("run-" + std::to_string(++runs) + ".out"));
  }
};

// The stage that follows the download in each brand's sequence when the address is refused.
struct Brand {
  std::string name;
  Json next_stage;  // the install-progress line after the download, or null for none
};
const Brand brands[] = {
    {"lg", Json{{"event", "install-progress"}, {"payload", "Validating"}}},
    {"samsung", Json()},
};

TEST_F(DownloadProgressTest, ReportsAtAReadablePaceAndEndsWithTheWholePackage) {
  publish("/paced/zelq-7.0.pkg");
  for (const Brand& brand : brands) {
    SCOPED_TRACE(brand.name);
    const auto lines = install(brand.name);
    const auto downloads = of_event(lines, "download-progress");
    ASSERT_GE(downloads.size(), 2u);

    // Every report: the announced length, and a count that only grows up to it.
    std::size_t previous = 0;
    for (const auto& d : downloads) {
      const Json& p = d.line["payload"];
      ASSERT_EQ(p["total"], package.size()) << p;
      ASSERT_GE(p["received"].get<std::size_t>(), previous) << p;
      previous = p["received"];
      ASSERT_LE(previous, package.size()) << p;
    }
    EXPECT_EQ(downloads.front().line["payload"]["received"], 0) << "shown as soon as it begins";
    EXPECT_EQ(downloads.back().line["payload"],
              (Json{{"received", package.size()}, {"total", package.size()}}));

    // A few seconds of download are reported as they go, never more than about ten times a
    // second: in any second, at most ten, one at its edge and the final one.
    const auto took = downloads.back().at - downloads.front().at;
    EXPECT_GE(took, std::chrono::milliseconds(1500)) << "the location paces the body";
    EXPECT_GE(downloads.size(), 6u);
    for (std::size_t i = 0; i < downloads.size(); ++i) {
      std::size_t in_a_second = 0;
      for (std::size_t j = i; j < downloads.size(); ++j)
        if (downloads[j].at - downloads[i].at < std::chrono::seconds(1)) ++in_a_second;
      EXPECT_LE(in_a_second, 12u) << "from report " << i << " of " << downloads.size();
    }

    // Inside the Downloading stage: after it began, before whatever follows it.
    const auto first = position_of(lines, downloads.front().line);
    const auto last = position_of(lines, downloads.back().line);
    EXPECT_LT(position_of(lines, Json{{"event", "install-progress"}, {"payload", "Downloading"}}),
              first);
    if (!brand.next_stage.is_null()) {
      EXPECT_EQ(position_of(lines, brand.next_stage), last + 1);
    }
    EXPECT_EQ(lines.back().line["err"], "E_BAD_IP");
  }
}

TEST_F(DownloadProgressTest, WithoutAnAnnouncedLengthTheTotalIsNull) {
  publish("/unsized/zelq-7.0.pkg");
  for (const Brand& brand : brands) {
    SCOPED_TRACE(brand.name);
    const auto downloads = of_event(install(brand.name), "download-progress");
    ASSERT_FALSE(downloads.empty());
    for (const auto& d : downloads) EXPECT_TRUE(d.line["payload"]["total"].is_null()) << d.line;
    EXPECT_EQ(downloads.back().line["payload"],
              (Json{{"received", package.size()}, {"total", nullptr}}));
  }
}

// A package that never begins to arrive is not reported; the shipped copy is used as before.
TEST_F(DownloadProgressTest, NothingIsReportedWhenNoBodyArrives) {
  host.put_signed("/webos/latest.json",
                  test::manifest_json("7.0", "com.zelq.iptvplayer", host.url("/missing/zelq.pkg"),
                                      std::string(64, 'a')));
  const auto lines = install("lg");
  EXPECT_TRUE(of_event(lines, "download-progress").empty());
  EXPECT_EQ(position_of(lines, Json{{"event", "install-progress"}, {"payload", "Validating"}}), 1);
}

}  // namespace
}  // namespace zelq
