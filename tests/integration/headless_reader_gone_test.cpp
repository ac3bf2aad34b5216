// zelq-headless whose reader goes away mid-install (a script's pipe closed, `| head`): the
// install runs to its end and cleans up, and the program ends by itself.
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "infra/json.hpp"
#include "infra/os/paths.hpp"
#include "infra/process/child_process.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"
#include "support/temp_dir.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// zelq-headless with both its standard input and its standard output on pipes of ours.
class PipedHeadless {
 public:
  PipedHeadless(const std::vector<std::string>& args, const EnvPairs& env) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv{const_cast<char*>(ZELQ_HEADLESS_EXE)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = merged_environment(env);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc =
        ::posix_spawn(&m_pid, ZELQ_HEADLESS_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_input = in[1];
    m_output = out[0];
    if (rc != 0) throw std::runtime_error(std::strerror(rc));
  }
  ~PipedHeadless() {
    close_input();
    close_output();
    if (!m_status) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }

  void send(const std::string& line) const { (void)!::write(m_input, line.data(), line.size()); }
  void close_input() { m_input = close(m_input); }
  void close_output() { m_output = close(m_output); }

  // The next line it writes, waiting up to `limit`; empty at its end or when nothing came.
  std::string read_line(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const auto lf = m_read.find('\n'); lf != std::string::npos) {
        std::string line = m_read.substr(0, lf);
        m_read.erase(0, lf + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{m_output, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buffer[4096];
      const ssize_t n = ::read(m_output, buffer, sizeof buffer);
      if (n <= 0) return {};
      m_read.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // Its wait status once it has ended, waiting up to `limit`.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    test::eventually(
        [&] {
          int status = 0;
          if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
          return m_status.has_value();
        },
        limit);
    return m_status;
  }

 private:
  static int close(int fd) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  pid_t m_pid = -1;
  int m_input = -1, m_output = -1;
  std::string m_read;
  std::optional<int> m_status;
};

TEST(HeadlessReaderGone, AnInstallWhoseReaderWentAwayRunsToItsEndAndCleansUp) {
  struct Case {
    const char* what;
    // Input still open when the reader goes: the next line it reads then ends its input, as a
    // failed write counts as the end of input (otherwise it would wait on that input forever).
    bool input_open;
  };
  const Case cases[] = {{"its input ended before the reader went", false},
                        {"its input still open, a line after the reader went", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path home = dir / "home", resources = dir / "resources", tmp = dir / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    fs::create_directories(resources / "samsung");
    fs::copy_file(fs::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-samsung/apps2samsung-cli-x64",
                  resources / "samsung/apps2samsung-cli-x64");
    // The tool goes on after its first stage, while nobody reads any more.
    test::write_file(dir / "scenario.json", R"({"install":[{"lines":[
        {"err":"Installing on TV 10.0.0.5"},
        {"err":"Launching the app","delayMs":500}],"runMs":500}],
      "installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 5.1"}]}]})");
    const std::string package = std::string(40'000, 'p') + " server wgt";
    test::ReleaseHost host(test::configured_release_port());
    host.put("/s/zelq.wgt", package);
    host.put_signed("/samsung/latest.json",
                    test::manifest_json("5.1", "zelqIPTVpl.VADIZIVUZadado", host.url("/s/zelq.wgt"),
                                        crypto::hex_lower(crypto::sha256(package))));

    PipedHeadless headless({"--resources", resources.string()},
                           {{"HOME", home.string()},
                            {"TMPDIR", tmp.string()},
                            {"FAKE_SAMSUNG_SCENARIO", (dir / "scenario.json").string()}});
    headless.send(R"({"id":1,"cmd":"samsung_install","args":{"ip":"10.0.0.5"}})"
                  "\n");
    if (!c.input_open) headless.close_input();
    std::string line;
    do {
      line = headless.read_line(60s);
    } while (!line.empty() && line.find("\"Installing\"") == std::string::npos);
    ASSERT_FALSE(line.empty()) << "the install reached the tool";
    const fs::path work = tmp / paths::private_temp_name();
    ASSERT_FALSE(fs::is_empty(work)) << "its work folder is there";
    headless.close_output();
    // Its answer cannot be written: reading ends there.
    if (c.input_open) headless.send("not a request\n");

    const auto status = headless.wait(60s);
    ASSERT_TRUE(status) << "it ended";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << (WIFSIGNALED(*status) ? "killed by signal " + std::to_string(WTERMSIG(*status))
                                 : "exit " + std::to_string(WEXITSTATUS(*status)));
    EXPECT_TRUE(fs::is_empty(work)) << "the work folder is removed";
    EXPECT_EQ(test::processes_left_behind(dir.path().string()), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(home / ".local/share/ZELQ TV INSTALL/tv.json"))
        << "the install ran to its end";
  }
}

}  // namespace
}  // namespace zelq
