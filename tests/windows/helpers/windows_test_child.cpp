// A child process for the Windows runner tests. Arguments are steps, run in order:
//   out TEXT | err TEXT   write TEXT to standard output / error
//   args                  write every argument after this one, each on its own line, and stop
//   env NAME              write the variable's value (or "<unset>") and a line feed
//   envcount NAME         write how many environment entries have NAME, in any letter case
//   stdin                 write how many bytes standard input held
//   ask QUESTION          as a prompting tool does: a moment later, drop what standard input
//                         already holds, write QUESTION, then write "[" + the rest of standard
//                         input + "]"
//   sleep MS              sleep
//   grandchild MS         start this program sleeping MS, holding both outputs; write its id
//                         (also to the file %ZELQ_PIDFILE%, when set)
//   exit N                exit with N
// Its arguments arrive through the C runtime's own parsing of the command line, as any
// program's do.
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <windows.h>

#include "console.hpp"

namespace {

using helper::own_path;
using helper::read_all_input;
using helper::utf8;
using helper::write;

// Drops what a pipe on standard input holds now, without waiting for more.
void drop_waiting_input() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD waiting = 0;
  char buffer[256];
  DWORD n = 0;
  while (PeekNamedPipe(in, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0
         && ReadFile(in, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &n, nullptr)) {
  }
}

DWORD start_sleeper(const std::wstring& ms) {
  std::wstring command = L"\"" + own_path() + L"\" sleep " + ms;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process))
    return 0;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring step = argv[i];
    const std::wstring value = i + 1 < argc ? argv[i + 1] : L"";
    if (step == L"out" || step == L"err") {
      write(step == L"out" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, utf8(value));
      ++i;
    } else if (step == L"args") {
      for (int k = i + 1; k < argc; ++k) write(STD_OUTPUT_HANDLE, utf8(argv[k]) + "\n");
      return 0;
    } else if (step == L"env") {
      wchar_t buffer[32768];
      const DWORD n = GetEnvironmentVariableW(value.c_str(), buffer, 32768);
      write(STD_OUTPUT_HANDLE, (n ? utf8(std::wstring(buffer, n)) : "<unset>") + "\n");
      ++i;
    } else if (step == L"envcount") {
      int count = 0;
      wchar_t* block = GetEnvironmentStringsW();
      for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring name(entry, std::wcschr(entry + 1, L'=') - entry);
        if (CompareStringOrdinal(name.c_str(), -1, value.c_str(), -1, TRUE) == CSTR_EQUAL) ++count;
      }
      FreeEnvironmentStringsW(block);
      write(STD_OUTPUT_HANDLE, std::to_string(count) + "\n");
      ++i;
    } else if (step == L"stdin") {
      write(STD_OUTPUT_HANDLE, std::to_string(read_all_input().size()));
    } else if (step == L"ask") {
      // What came before the question is dropped, as by a tool that reads from its start; the
      // moment lets an answer sent too early arrive first.
      Sleep(50);
      drop_waiting_input();
      write(STD_OUTPUT_HANDLE, utf8(value));
      write(STD_OUTPUT_HANDLE, "[" + read_all_input() + "]");
      ++i;
    } else if (step == L"sleep") {
      Sleep(static_cast<DWORD>(std::stoul(value)));
      ++i;
    } else if (step == L"grandchild") {
      const DWORD pid = start_sleeper(value);
      write(STD_OUTPUT_HANDLE, std::to_string(pid) + "\n");
      wchar_t file[32768];
      if (GetEnvironmentVariableW(L"ZELQ_PIDFILE", file, 32768)) std::ofstream(file) << pid;
      ++i;
    } else if (step == L"exit") {
      return std::stoi(value);
    }
  }
  return 0;
}
