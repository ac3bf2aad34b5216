// LG and Samsung installs on Windows through zelq-headless.exe: the packages from the release host
// beside Wine, the tools a fake Windows program (helpers/fake_tool.cpp) in a resource folder of
// the test's own, the LG television's developer port a listener at a private address.
#include "infra/samsung/install.hpp"

#include <fstream>
#include <regex>
#include <sstream>
#include <windows.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/lg/webos_tools.hpp"
#include "infra/os/paths.hpp"
#include "infra/os/wide_text_windows.hpp"
#include "infra/process/child_process.hpp"
#include "infra/process/windows_command_line.hpp"
#include "processes.hpp"
#include "support/data_home.hpp"
#include "support/env_guard.hpp"
#include "support/headless.hpp"
#include "support/run_to_end.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

using json::Json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What release_host.sh serves for a platform's feed.
std::string served_package(const std::string& platform) {
  // For "webos" this gives 70,000 + 5 + 8 = 70,013 bytes. The tests compare its SHA-256 with the
  // packageSha256 the fake tool logs, so it must match the served file byte for byte.
  return std::string(70'000, 'w') + platform + " package";
}

// Uses the same hex_lower(sha256(...)) as the fake tool, so the two digests compare as plain
// strings.
std::string sha256_hex(const std::string& bytes) {
  return crypto::hex_lower(crypto::sha256(bytes));
}

// zelq-headless.exe with one request on its standard input, which stays open; outside any job of
// the test's, so that ending it ends only it.
class RunningHeadless {
 public:
  // Only the pipe's reading end and the NUL handle reach the child. The request is written once,
  // and m_input stays open until destruction, so the child never sees the end of its input and
  // keeps waiting for more.
  RunningHeadless(const std::vector<std::string>& args, const test::EnvList& env,
                  const std::string& request) {
    // Inheritable handles are needed because they are passed through STARTF_USESTDHANDLES with
    // bInheritHandles TRUE.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_input = nullptr;
    ::CreatePipe(&child_input, &m_input, &inherit, 0);
    ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    // Both outputs of the child are discarded into one handle on NUL.
    const HANDLE null_output =
        ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    std::wstring block;
    // The block has the form NAME=value\0 … NAME=value\0\0. It is wide text, hence
    // CREATE_UNICODE_ENVIRONMENT below.
    for (const std::string& entry : merged_environment(env)) block += widen(entry) + L'\0';
    block += L'\0';
    // CreateProcessW may write into the command line, so it gets this mutable copy rather than a
    // literal.
    std::wstring line = widen(windows_command_line(ZELQ_HEADLESS_EXE, args));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = null_output;
    startup.hStdError = null_output;
    PROCESS_INFORMATION info{};
    const std::wstring program = widen(ZELQ_HEADLESS_EXE);
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info)) {
      // If the start fails, m_process stays null, started() reports false, and neither kill() nor
      // the destructor is meant to be reached with a live process.
      m_process = info.hProcess;
      ::CloseHandle(info.hThread);
    }
    ::CloseHandle(child_input);
    ::CloseHandle(null_output);
    // The caller includes the trailing "\n" that ends the request line.
    DWORD written = 0;
    ::WriteFile(m_input, request.data(), static_cast<DWORD>(request.size()), &written, nullptr);
  }
  // Ends the child with exit code 1 if it still runs, then releases both handles.
  ~RunningHeadless() {
    if (m_process) {
      ::TerminateProcess(m_process, 1);
      ::CloseHandle(m_process);
    }
    ::CloseHandle(m_input);
  }
  // The class owns raw handles, so a copy would close them twice.
  RunningHeadless(const RunningHeadless&) = delete;
  RunningHeadless& operator=(const RunningHeadless&) = delete;

  bool started() const { return m_process != nullptr; }
  // As the task manager or a crash ends it: no chance to clean up.
  void kill() const {
    ::TerminateProcess(m_process, 9);
    ::WaitForSingleObject(m_process, 10'000);
  }

 private:
  // The process handle, kept to end and wait for the child. It is null when the start failed.
  HANDLE m_process = nullptr;
  // The parent's writing end of the child's standard input.
  HANDLE m_input = nullptr;
};

// Each test gets its own folder holding home, resources, tmp and the call log. shipped is 30,000
// 's' plus " shipped" (30,008 bytes), which differs from every served package, so a digest shows
// which one reached the tool.
class WindowsInstall : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path home = dir / "home", resources = dir / "resources", tmp = dir / "tmp";
  fs::path log = dir / "calls.jsonl";
  std::string shipped = std::string(30'000, 's') + " shipped";

  // Builds the resource layout the program expects, with the fake tool copied under both tool
  // names. An empty scenario "{}" makes every kind exit 0 with no output.
  void SetUp() override {
    fs::create_directories(home);
    fs::create_directories(tmp);
    // The fake tool names a call after its script's file name minus the three characters of ".js",
    // so these file names are the kinds.
    const fs::path bin = resources / "runtime/node_modules/@webos-tools/cli/bin";
    fs::create_directories(bin);
    fs::create_directories(resources / "payload");
    fs::create_directories(resources / "samsung");
    fs::copy_file(ZELQ_FAKE_TOOL_EXE, resources / "runtime/node");
    fs::copy_file(ZELQ_FAKE_TOOL_EXE, resources / "samsung/apps2samsung-cli-x64");
    for (const char* tool : {"ares-setup-device", "ares-novacom", "ares-install", "ares-launch"})
      test::write_file(bin / (std::string(tool) + ".js"), "// run by the fake node\n");
    test::write_file(resources / "payload/zelq-tv.ipk", shipped);
    test::write_file(
        resources / "payload/manifest.json",
        R"({"appId":"com.zelq.iptvplayer","sha256":")" + sha256_hex(shipped) + "\"}\n");
    test::write_file(resources / "samsung/VADIZIVUZadado.wgt", shipped);
    scenario("{}");
  }

  // Runs after every test of this fixture, successful or not.
  void TearDown() override {
    // Whatever happened: no tool process, no session folder, no temporary package or work folder.
    EXPECT_TRUE(test::eventually([&] { return tools_running().empty(); }, 5s))
        << tools_running().size() << " tool processes still run";
    // An absent Sessions folder passes as well as an empty one.
    const fs::path sessions = test::data_folder(home) / "Sessions";
    EXPECT_TRUE(!fs::exists(sessions) || fs::is_empty(sessions));
    // The program's own folder stays, empty.
    for (const auto& entry : fs::recursive_directory_iterator(tmp))
      if (entry.path() != tmp / paths::private_temp_name())
        ADD_FAILURE() << "left in the temporary folder: " << entry.path();
  }

  // TMP and TEMP point into the test folder so temporary packages can be checked and swept. The
  // two FAKE_TOOL variables tell the fake tool where to log and what to act.
  test::EnvList environment() const {
    test::EnvList env = test::data_home_env(home);
    env.insert(env.end(), {{"TMP", paths::to_text(tmp)},
                           {"TEMP", paths::to_text(tmp)},
                           {"FAKE_TOOL_LOG", paths::to_text(log)},
                           {"FAKE_TOOL_SCENARIO", paths::to_text(dir / "scenario.json")}});
    return env;
  }
  std::vector<std::string> headless_args() const {
    return {"--resources", paths::to_text(resources)};
  }
  // Rewriting this file between steps changes what later tool calls do, since each call reads it
  // afresh.
  void scenario(std::string_view text) const { test::write_file(dir / "scenario.json", text); }

  // A nonzero exit is reported but does not stop the test, so the outcome can still be inspected.
  test::HeadlessOutcome command(const std::string& cmd, const Json& args) const {
    auto out = test::run_headless(cmd, args, headless_args(), environment());
    EXPECT_EQ(out.process.exit_code, 0) << out.process.err;
    return out;
  }

  // Gives one parsed object per fake-tool call, in call order. It is empty when no tool ran.
  std::vector<Json> calls() const {
    std::vector<Json> out;
    if (fs::exists(log))
      for (const std::string& line : test::lines_of(test::read_file(log)))
        out.push_back(Json::parse(line));
    return out;
  }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const Json& call : calls()) out.push_back(call["kind"]);
    return out;
  }
  // The .pids file gathers every fake tool's id and its grandchild's for the whole test. An id is
  // kept while test::ends_within(pid, 0ms) is false, so the list is empty once all have ended.
  std::vector<DWORD> tools_running() const {
    std::vector<DWORD> out;
    std::ifstream pids(fs::path(log).concat(".pids"));
    for (DWORD pid = 0; pids >> pid;)
      if (!test::ends_within(pid, 0ms)) out.push_back(pid);
    return out;
  }
};

// The LG installs need a television at a private address: scripts/windows/test.sh runs the suites
// in a network namespace of its own where loopback also carries this one. There, the television's
// developer-mode port accepts connections (never accepted; the probe needs no more).
constexpr const char* tv_address = "10.77.0.1";

// Adds a listener standing in for the television's developer port, 9922 at tv_address.
class WindowsLgInstall : public WindowsInstall {
 protected:
  void SetUp() override {
    boost::system::error_code error;
    // Each step runs only if the ones before succeeded, so error holds the first failure.
    tv_port.open(boost::asio::ip::tcp::v4(), error);
    if (!error) tv_port.bind({boost::asio::ip::make_address(tv_address), 9922}, error);
    if (!error) tv_port.listen(8, error);
    if (error) {
      tv_port.close();
      // A skip leaves the base SetUp unrun, so the home and tmp folders never exist.
      GTEST_SKIP() << tv_address << " is not ours (" << error.message()
                   << "): run through scripts/windows/test.sh as root";
    }
    WindowsInstall::SetUp();
  }
  // The base checks run only when SetUp got that far. Otherwise they would walk a tmp folder that
  // was never made.
  void TearDown() override {
    if (tv_port.is_open()) WindowsInstall::TearDown();
  }

  // The default passphrase is the one the masking and stdin checks look for.
  test::HeadlessOutcome install(std::string_view passphrase = "AbC123") const {
    return command("start_install", {{"ip", tv_address}, {"passphrase", passphrase}});
  }

  // io is declared before tv_port because the acceptor is built from it, and members are built in
  // declaration order.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor tv_port{io};
};

TEST_F(WindowsLgInstall, LgInstallRunsTheToolsInASessionThatIsThenRemoved) {
  const auto out = install();
  EXPECT_EQ(out.events, (std::vector<std::string>{"Downloading", "Validating", "Authorizing",
                                                  "Installing", "Launching", "Completed"}));
  EXPECT_EQ(out.reply, Json::parse(R"({"id":1,"ok":{"version":"2.0.0","source":"server"}})"));

  const auto c = calls();
  // ares-launch runs twice: first to extend the Developer Mode session, then to start the app.
  ASSERT_EQ(kinds(), (std::vector<std::string>{"ares-setup-device", "ares-novacom", "ares-install",
                                               "ares-launch", "ares-launch"}));
  EXPECT_EQ(c[0]["args"], Json::parse(R"(["--add","vedozo","-i","host=10.77.0.1","-i","port=9922",)"
                                      R"("-i","username=prisoner"])"));
  EXPECT_EQ(c[1]["args"], Json::parse(R"(["--device","vedozo","--getkey"])"));
  // The fake tool reads standard input only when no --passphrase argument came, so this proves the
  // question path was used.
  EXPECT_EQ(c[1]["stdin"], "AbC123\n") << "the passphrase is asked for, never an argument";
  ASSERT_EQ(c[2]["args"].size(), 3u);
  EXPECT_EQ(c[2]["args"][0], "--device");
  EXPECT_EQ(c[2]["args"][1], "vedozo");
  const fs::path package = fs::path(c[2]["args"][2].get<std::string>());
  // The file name carries a version-4 UUID: a 4 opens the third group and 8, 9, a or b opens the
  // fourth.
  EXPECT_TRUE(
      std::regex_match(package.filename().string(),
                       std::regex("zelq-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}"
                                  "-[0-9a-f]{12}\\.ipk")))
      << package;
  EXPECT_TRUE(paths::to_text(package).starts_with(paths::to_text(tmp))) << package;
  EXPECT_EQ(c[2]["packageSha256"], sha256_hex(served_package("webos")));
  // The Developer Mode session renewed before the launch; the JSON argument arrives whole.
  EXPECT_EQ(c[3]["args"],
            Json::parse(R"(["--device","vedozo","com.palmdts.devmode","-p","{\"extend\":true}"])"));
  EXPECT_EQ(c[4]["args"], Json::parse(R"(["--device","vedozo","com.zelq.iptvplayer"])"));

  // The first call's HOME is taken as the session, and every later call must share it.
  const std::string session = c[0]["HOME"];
  EXPECT_EQ(fs::path(session).parent_path(), test::data_folder(home) / "Sessions");
  for (const Json& call : c) {
    EXPECT_EQ(call["HOME"], session);
    EXPECT_EQ(call["APPDATA"], session);
    EXPECT_EQ(call["USERPROFILE"], session);
    EXPECT_EQ(call["execArgv"],
              Json::parse(R"(["--preserve-symlinks","--preserve-symlinks-main"])"));
    const fs::path script = call["script"].get<std::string>();
    EXPECT_EQ(script.parent_path(), resources / "runtime/node_modules/@webos-tools/cli/bin");
    EXPECT_EQ(script.filename().string(), call["kind"].get<std::string>() + ".js");
  }
  EXPECT_FALSE(fs::exists(session)) << "the key and the device file go with the session";
  const Json renewals = Json::parse(test::read_file(test::data_folder(home) / "devmode.json"));
  EXPECT_TRUE(renewals[tv_address]["renewed_at"].is_string()) << renewals.dump();
}

TEST_F(WindowsLgInstall, LgToolFailureIsClassifiedAndLeavesNothing) {
  // Every ares-install exits 1, because the last step repeats for later calls.
  scenario(R"({"ares-install":[{"exit":1,"err":"ERR! [Tips]: Failed to install AbC123 xyz"}]})");
  const auto out = install();
  const std::string err = out.reply["err"];
  EXPECT_TRUE(err.starts_with("E_INSTALL|")) << err;
  EXPECT_EQ(err.find("AbC123"), std::string::npos) << "the passphrase is masked: " << err;
  // After the failure the package is removed and installed once more, and that second attempt
  // fails as well.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"ares-setup-device", "ares-novacom", "ares-install",
                                               "ares-install-remove", "ares-install"}));
}

TEST_F(WindowsInstall, SamsungInstallRunsTheToolAndRemovesItsWorkFolder) {
  // The version the reply shows, 5.1, is taken from the "installed" output.
  scenario(R"({"install":[{"err":"Installing on TV 127.0.0.1\nLaunching the app\n"}],
               "installed":[{"out":"zelqIPTVpl.VADIZIVUZadado 5.1\n"}]})");
  const auto out = command("samsung_install", {{"ip", "127.0.0.1"}});
  EXPECT_EQ(out.reply["ok"], Json::parse(R"({"version":"5.1","source":"server"})"));
  ASSERT_EQ(kinds(), (std::vector<std::string>{"install", "installed"}));
  const auto c = calls();
  const std::string data_dir = paths::to_text(test::data_folder(home) / "samsung");
  // The package path is the second argument after the sub-command, which is the one the fake tool
  // hashes.
  const std::string wgt = c[0]["args"][1];
  EXPECT_EQ(fs::path(wgt).filename(), "VADIZIVUZadado.wgt");
  EXPECT_TRUE(fs::path(wgt).parent_path().filename().string().starts_with("zelq-sam-")) << wgt;
  EXPECT_EQ(c[0]["args"],
            Json({"install", wgt, "--tv", "127.0.0.1", "--launch", "-y", "--data-dir", data_dir}));
  EXPECT_EQ(c[0]["packageSha256"], sha256_hex(served_package("samsung")));
  EXPECT_EQ(c[1]["args"], Json({"installed", "--tv", "127.0.0.1", "--data-dir", data_dir}));
  EXPECT_TRUE(fs::is_directory(data_dir));
}

// The program ended from outside mid-install (task manager, crash): its job takes the tool and
// the tool's own child with it, and the next start removes the session and the package.
TEST_F(WindowsLgInstall, ToolsEndWithTheProgramAndTheNextStartSweeps) {
  // The hanging ares-install leaves a sleeping grandchild, so two tool processes remain: it and
  // that child.
  scenario(R"({"ares-install":[{"hang":true}]})");
  {
    RunningHeadless headless(headless_args(), environment(),
                             R"({"id":1,"cmd":"start_install","args":{"ip":"10.77.0.1",)"
                             R"("passphrase":"AbC123"}})"
                             "\n");
    ASSERT_TRUE(headless.started());
    ASSERT_TRUE(test::eventually([&] { return tools_running().size() == 2; }, 30s))
        << "ares-install and its child run";
    // The package is still in the program's temporary folder while the tool hangs.
    EXPECT_FALSE(fs::is_empty(tmp / paths::private_temp_name()))
        << "the package waits for the tool";
    headless.kill();
    EXPECT_TRUE(test::eventually([&] { return tools_running().empty(); }, 5s))
        << tools_running().size() << " tool processes outlived the program";
  }
  // Because the process was killed, the session folder is still there.
  EXPECT_FALSE(fs::is_empty(test::data_folder(home) / "Sessions")) << "nothing ran to clean up";
  // Started with empty input, this run must sweep the leftovers; TearDown then checks that nothing
  // remains.
  const auto next = test::run_child(ZELQ_HEADLESS_EXE, headless_args(), "", environment());
  EXPECT_EQ(next.exit_code, 0) << next.err;
}

// The limits of a tool run, shorter than an install's own so that a test can wait for them: the
// hanging tool and its own child end with the run, and the failure is the one the page is told.
TEST_F(WindowsInstall, ToolsThatHangEndAtTheirLimitsWithTheirChildren) {
  // These tools start from the test process itself, so it needs the fake-tool variables in its own
  // environment.
  const test::EnvGuard log_env("FAKE_TOOL_LOG", paths::to_text(log));
  const test::EnvGuard scenario_env("FAKE_TOOL_SCENARIO", paths::to_text(dir / "scenario.json"));
  scenario(R"({"install":[{"hang":true}],"ares-install":[{"hang":true}]})");

  const samsung::SamsungCli cli{resources / "samsung/apps2samsung-cli-x64", dir / "samsung data"};
  const auto start = std::chrono::steady_clock::now();
  // The 1500 ms first-progress limit is what ends the hanging install, well inside the 20 s
  // checked below.
  const result<> stalled =
      test::run_to_end(samsung::install(cli, resources / "samsung/VADIZIVUZadado.wgt", "127.0.0.1",
                                        [](std::string_view) {}, {.first_progress = 1500ms}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  ASSERT_FALSE(stalled);
  EXPECT_EQ(to_wire(stalled.error()), "E_S_NOTV|la TV no responde");
  EXPECT_TRUE(test::eventually([&] { return tools_running().empty(); }, 5s))
      << tools_running().size() << " processes outlived the stalled run";

  const std::string script =
      paths::to_text(resources / "runtime/node_modules/@webos-tools/cli/bin/ares-install.js");
  // 1500 ms is the run's time limit here.
  const auto timed_out = test::run_to_end(lg::run_webos_tool(
      resources / "runtime/node",
      {"--preserve-symlinks", "--preserve-symlinks-main", script, "--device", "vedozo", "x.ipk"},
      {}, {}, 1500ms));
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error(), run_failure_text(RunFailure{RunError::TimedOut, {}}));
  EXPECT_TRUE(test::eventually([&] { return tools_running().empty(); }, 5s))
      << tools_running().size() << " processes outlived the timed-out run";
  // No retry follows a hang or a timeout: each kind ran once.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"install", "ares-install"}));
}

}  // namespace
}  // namespace zelq
