/*
 * Checks how filesystem locations are derived: Windows verbatim prefixes stripped, the user's data
 * and session folders built from HOME, and tool and payload folders placed under the app's
 * resource folder. HOME is set per test with EnvGuard, and FakeApp supplies the resource folder or
 * a failure to look it up.
 */
#include "infra/os/paths.hpp"

#include <gtest/gtest.h>

#include "infra/samsung/samsung_cli.hpp"
#include "support/env_guard.hpp"
#include "support/fake_app.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

// Only "\\?\" before a drive path is removed. The UNC form stays whole, POSIX paths pass
// unchanged, and the bare prefix leaves an empty path.
TEST(StripVerbatim, RemovesOnlyTheLocalVerbatimPrefix) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {R"(\\?\C:\Program Files\ZELQ\resources)", R"(C:\Program Files\ZELQ\resources)"},
      {R"(\\?\UNC\server\share\x)", R"(\\?\UNC\server\share\x)"},
      {"/Applications/X.app/Contents/Resources", "/Applications/X.app/Contents/Resources"},
      {R"(\\?\)", ""},
      {R"(\\server\share)", R"(\\server\share)"},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::strip_verbatim(c.in).string(), c.out) << c.in;
}

// The invalid byte 0xFF becomes U+FFFD instead of failing the conversion.
TEST(StripVerbatim, ReplacesInvalidUtf8) {
  EXPECT_EQ(paths::strip_verbatim(fs::path("/a\xFF"
                                           "b"))
                .string(),
            "/a\uFFFD"
            "b");
}

// Both sit under $HOME/.local/share/ZELQ TV INSTALL.
TEST(DataFile, LivesBelowTheUsersDataFolder) {
  test::EnvGuard home("HOME", "/home/example");
  EXPECT_EQ(paths::data_file(), fs::path("/home/example/.local/share/ZELQ TV INSTALL/tv.json"));
  EXPECT_EQ(paths::sessions_dir(), fs::path("/home/example/.local/share/ZELQ TV INSTALL/Sessions"));
}

// An unset HOME and one that is not valid UTF-8 are treated alike. Data falls back to a relative
// folder, but sessions get none, so no session folder can be made.
TEST(DataFile, FallsBackToTheCurrentFolderWithoutHome) {
  for (std::optional<std::string> home :
       {std::optional<std::string>{}, std::optional<std::string>{"/x\xFF"}}) {
    test::EnvGuard guard("HOME", home);
    EXPECT_EQ(paths::data_file(), fs::path("./ZELQ TV INSTALL/tv.json"));
    EXPECT_EQ(paths::samsung_data_dir(), fs::path("./ZELQ TV INSTALL/samsung"));
    EXPECT_EQ(paths::sessions_dir(), std::nullopt);  // no fallback for sessions
  }
}

// Node, the CLI and the payload are each fixed subpaths of the resource folder.
TEST(Runtime, PointsIntoTheResourceFolder) {
  test::FakeApp app(fs::path("/opt/zelq/resources"));
  auto rt = paths::webos_tools(app);
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->node, fs::path("/opt/zelq/resources/runtime/node"));
  EXPECT_EQ(rt->cli_bin, fs::path("/opt/zelq/resources/runtime/node_modules/@webos-tools/cli/bin"));
  EXPECT_EQ(paths::payload_dir(app), fs::path("/opt/zelq/resources/payload"));
}

// The lookup's error text passes through each builder unchanged.
TEST(Runtime, PassesTheLookupFailureOn) {
  test::FakeApp app(std::unexpected(std::string("no resource dir")));
  EXPECT_EQ(to_wire(paths::webos_tools(app).error()), "no resource dir");
  EXPECT_EQ(to_wire(paths::samsung_dir(app).error()), "no resource dir");
  EXPECT_EQ(to_wire(samsung::samsung_cli(app).error()), "no resource dir");
}
}  // namespace
}  // namespace zelq
