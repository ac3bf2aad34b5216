// Stands in for the television tools on Windows, as one program copied under two names: as
// runtime/node it plays the webOS tool whose script it is given (after "--preserve-symlinks
// --preserve-symlinks-main"), as samsung/apps2samsung-cli-x64 the Samsung tool (sub-command
// first).
//
// Each call appends one JSON line to %FAKE_TOOL_LOG%: its kind (the webOS tool's name, with
// "-remove" for an ares-install --remove; or the Samsung sub-command), its arguments after the
// script, what it read on standard input after its question, HOME, APPDATA, USERPROFILE, and for
// an install the SHA-256 of the package it was given. Its process id, and its grandchild's, go to
// %FAKE_TOOL_LOG%.pids. Then it acts out the n-th step of its kind in %FAKE_TOOL_SCENARIO% (a JSON
// object: kind -> [{"out", "err", "exit", "hang"}]; the last step repeats; none: exit 0). "hang"
// starts a grandchild that sleeps, and sleeps itself, for ten minutes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "console.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/wide_text_windows.hpp"

namespace {

using helper::own_path;
using helper::read_all_input;
using helper::utf8;
using helper::write;

using nlohmann::json;

std::wstring variable(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(n);
  return value;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void append(const std::filesystem::path& path, const std::string& line) {
  std::ofstream(path, std::ios::binary | std::ios::app) << line << '\n';
}

// This program again, asleep: a child the tool leaves running, as a real one might.
void start_grandchild(const std::wstring& pids) {
  const std::wstring self = own_path();
  std::wstring line = L"\"" + self + L"\" --sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &info))
    return;
  append(pids, std::to_string(info.dwProcessId));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> all;
  for (int i = 1; i < argc; ++i) all.push_back(utf8(argv[i]));
  if (all.size() == 1 && all[0] == "--sleep") {
    Sleep(600'000);
    return 0;
  }
  const std::wstring log = variable(L"FAKE_TOOL_LOG");
  const std::wstring pids = log + L".pids";
  append(pids, std::to_string(GetCurrentProcessId()));

  // The webOS tools come as node --preserve-symlinks --preserve-symlinks-main SCRIPT ARGS...
  json call;
  std::vector<std::string> args = all;
  std::string kind;
  if (all.size() >= 3 && all[0] == "--preserve-symlinks") {
    const std::string script = all[2];
    const std::size_t slash = script.find_last_of("\\/");
    const std::string tool = script.substr(slash + 1, script.size() - slash - 1 - 3);
    args.assign(all.begin() + 3, all.end());
    kind = tool;
    if (tool == "ares-install" && std::ranges::find(args, "--remove") != args.end())
      kind += "-remove";
    call["script"] = script;
    call["execArgv"] = {all[0], all[1]};
  } else {
    kind = all.empty() ? "" : all[0];
  }
  call["kind"] = kind;
  call["args"] = args;

  std::size_t previous = 0;
  std::istringstream earlier(read_file(log));
  for (std::string line; std::getline(earlier, line);)
    if (!line.empty() && json::parse(line)["kind"] == kind) ++previous;
  json step = json::object();
  const std::string scenario = read_file(variable(L"FAKE_TOOL_SCENARIO"));
  if (!scenario.empty()) {
    const json steps = json::parse(scenario).value(kind, json::array());
    if (!steps.empty()) step = steps[std::min(previous, steps.size() - 1)];
  }
  const int exit_code = step.value("exit", 0);

  // The webOS key tool asks for the passphrase when it was not given one; only what arrives
  // after the question counts.
  std::string input;
  if (kind == "ares-novacom" && std::ranges::find(args, "--passphrase") == args.end()
      && exit_code == 0) {
    write(STD_OUTPUT_HANDLE, "input passphrase:");
    input = read_all_input();
  }
  call["stdin"] = input;
  for (const wchar_t* name : {L"HOME", L"APPDATA", L"USERPROFILE"})
    call[utf8(name)] = utf8(variable(name));
  const auto package_sha256 = [](const std::string& path) {
    return zelq::crypto::hex_lower(zelq::crypto::sha256(read_file(zelq::widen(path))));
  };
  if (kind == "ares-install" && !args.empty()) call["packageSha256"] = package_sha256(args.back());
  if (kind == "install" && args.size() > 1) call["packageSha256"] = package_sha256(args[1]);
  append(log, call.dump());

  // What the real webOS tools leave in their home: the device file and the key.
  const std::wstring home = variable(L"HOME");
  if (kind == "ares-setup-device") {
    CreateDirectoryW((home + L"\\.webos").c_str(), nullptr);
    CreateDirectoryW((home + L"\\.webos\\tv").c_str(), nullptr);
    std::ofstream(std::filesystem::path(home + L"\\.webos\\tv\\novacom-devices.json"))
        << json(args).dump();
  }
  if (kind == "ares-novacom") {
    CreateDirectoryW((home + L"\\.ssh").c_str(), nullptr);
    std::ofstream(std::filesystem::path(home + L"\\.ssh\\vedozo_webos")) << "key";
  }

  if (step.value("hang", false)) {
    start_grandchild(pids);
    Sleep(600'000);
  }
  write(STD_OUTPUT_HANDLE, step.value("out", ""));
  write(STD_ERROR_HANDLE, step.value("err", ""));
  return exit_code;
}
