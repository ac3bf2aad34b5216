/*
 * Builds the surroundings of an LG install test inside one temporary folder: a home, a tmp, a
 * resource folder whose runtime/node links to the real Node and whose four webOS tools are copies
 * of one fake script, a shipped package with a manifest holding its SHA-256, a scenario file and a
 * call log. Each zelq-headless run gets environment() and, usually, --resources pointing there.
 * Afterwards the test reads the fake tools' log, the temporary and session folders, and any
 * processes left behind.
 */
#include "support/lg_testbed.hpp"

#include <dirent.h>

#include "infra/crypto/crypto.hpp"
#include "infra/os/paths.hpp"

namespace zelq::test {

namespace fs = std::filesystem;

// These initializers read m_dir, which the class declares before the paths, so it already exists
// here.
LgTestbed::LgTestbed()
    : m_home(m_dir / "home"),
      m_resources(m_dir / "resources"),
      m_tmp(m_dir / "tmp"),
      m_log(m_dir / "calls.jsonl"),
      m_scenario(m_dir / "scenario.json") {
  fs::create_directories(m_home);
  fs::create_directories(m_tmp);
  const fs::path bin = m_resources / "runtime/node_modules/@webos-tools/cli/bin";
  fs::create_directories(bin);
  fs::create_symlink(ZELQ_NODE_EXE, m_resources / "runtime/node");
  for (const char* tool : {"ares-setup-device", "ares-novacom", "ares-install", "ares-launch"}) {
    fs::copy_file(fs::path(ZELQ_TESTBED_SOURCE_DIR) / "fake-lg-cli/ares.js",
                  bin / (std::string(tool) + ".js"));
  }
  m_shipped = std::string(40'000, 's') + " shipped package";
  write_file(m_resources / "payload/zelq-tv.ipk", m_shipped);
  // The manifest holds the lowercase hex SHA-256 of exactly the bytes just written, so the package
  // as shipped matches it.
  write_file(m_resources / "payload/manifest.json",
             R"({"appId":"com.zelq.iptvplayer","sha256":")"
                 + crypto::hex_lower(crypto::sha256(m_shipped)) + "\"}\n");
  // An empty scenario is written at once, so the file exists before any run.
  scenario("{}");
}

void LgTestbed::damage_payload() const {
  std::string bytes = m_shipped;
  // Byte 100 lies inside the 40 000 's' characters, so the size stays the same while the hash no
  // longer matches the manifest.
  bytes[100] = 'x';
  write_file(m_resources / "payload/zelq-tv.ipk", bytes);
}

void LgTestbed::scenario(const std::string& json) const {
  write_file(m_scenario, json);
}

std::vector<json::Json> LgTestbed::calls() const {
  std::vector<json::Json> out;
  // The log appears only once a fake tool has been called, and clear_calls deletes it; a missing
  // log means no calls.
  if (!fs::exists(m_log)) return out;
  for (const std::string& line : lines_of(read_file(m_log))) out.push_back(json::Json::parse(line));
  return out;
}

void LgTestbed::clear_calls() const {
  fs::remove(m_log);
}

EnvList LgTestbed::environment() const {
  return {{"HOME", m_home.string()},
          {"TMPDIR", m_tmp.string()},
          {"FAKE_LG_LOG", m_log.string()},
          {"FAKE_LG_SCENARIO", m_scenario.string()}};
}

std::vector<std::string> LgTestbed::headless_args() const {
  return {"--resources", m_resources.string()};
}

LgTestbed::Outcome LgTestbed::start_install(const std::string& ip, const std::string& passphrase,
                                            bool resources, EnvList extra_env) const {
  EnvList env = environment();
  // The caller's extra variables are appended after the testbed's own.
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // With resources false, no --resources argument is passed at all, while the environment stays
  // the same.
  return run_headless("start_install", {{"ip", ip}, {"passphrase", passphrase}},
                      resources ? headless_args() : std::vector<std::string>{}, env);
}

LgTestbed::Outcome LgTestbed::command(const std::string& cmd, const json::Json& args) const {
  return run_headless(cmd, args, headless_args(), environment());
}

std::unique_ptr<BackgroundChild> LgTestbed::start_install_in_background(
    const std::string& ip, const std::string& passphrase) const {
  // One counter shared by every testbed in the process gives each background run its own output
  // file: background-1.out, background-2.out and so on.
  static int runs = 0;
  auto child =
      std::make_unique<BackgroundChild>(ZELQ_HEADLESS_EXE, headless_args(), environment(),
                                        m_dir / ("background-" + std::to_string(++runs) + ".out"));
  const json::Json request = {
      {"id", 1}, {"cmd", "start_install"}, {"args", {{"ip", ip}, {"passphrase", passphrase}}}};
  // The request is written but standard input is left open, so the child keeps running after it
  // answers.
  child->write_input(request.dump() + "\n");
  return child;
}

ChildResult LgTestbed::start_only() const {
  return run_child(ZELQ_HEADLESS_EXE, headless_args(), "", environment());
}

namespace {
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Any error ends the listing quietly: a missing folder gives an empty list, and an error partway
  // keeps the names read so far.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}
}  // namespace

fs::path LgTestbed::work() const {
  // The work folder is named by paths::private_temp_name inside this test's TMPDIR.
  return m_tmp / paths::private_temp_name();
}

std::vector<std::string> LgTestbed::temporary_files() const {
  return names_in(work());
}

std::vector<std::string> LgTestbed::session_folders() const {
  return names_in(sessions());
}

std::vector<std::string> LgTestbed::leftover_processes() const {
  return processes_left_behind(m_dir.path().string());
}

}  // namespace zelq::test
