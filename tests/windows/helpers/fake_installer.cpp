// Stands in for the downloaded installer: writes the command line it was started with to the
// file %ZELQ_FAKE_INSTALLER_MARK%, as proof that it ran and how.
#include <fstream>
#include <windows.h>

int main() {
  wchar_t mark[32768];
  if (!GetEnvironmentVariableW(L"ZELQ_FAKE_INSTALLER_MARK", mark, 32768)) return 1;
  const wchar_t* line = GetCommandLineW();
  std::ofstream out(mark, std::ios::binary);
  for (const wchar_t* c = line; *c; ++c) out.put(*c < 128 ? static_cast<char>(*c) : '?');
  return 0;
}
