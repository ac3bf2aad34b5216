// Stands in for the downloaded setup program: writes the command line it was started with, then
// the file it was started from, one per line, to the file %ZELQ_FAKE_INSTALLER_MARK%, as proof
// that it ran, how and from where.
#include <fstream>
#include <windows.h>

namespace {

void put(std::ofstream& out, const wchar_t* text) {
  for (const wchar_t* c = text; *c; ++c) out.put(*c < 128 ? static_cast<char>(*c) : '?');
  out.put('\n');
}

}  // namespace

int main() {
  wchar_t mark[32768];
  if (!GetEnvironmentVariableW(L"ZELQ_FAKE_INSTALLER_MARK", mark, 32768)) return 1;
  wchar_t self[32768];
  if (!GetModuleFileNameW(nullptr, self, 32768)) return 1;
  std::ofstream out(mark, std::ios::binary);
  put(out, GetCommandLineW());
  put(out, self);
  return 0;
}
