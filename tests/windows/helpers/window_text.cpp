// Prints, one per line, the texts of the top-level window titled exactly as the argument and of
// its child windows (a message box's text and buttons), for tests that must read what a window
// says. Exit 1 when there is no such window.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

void print(HWND window) {
  wchar_t text[4096];
  const int n = GetWindowTextW(window, text, 4096);
  if (n <= 0) return;
  char utf8[16384];
  const int m = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8, sizeof utf8, nullptr, nullptr);
  std::fwrite(utf8, 1, static_cast<std::size_t>(m), stdout);
  std::fputc('\n', stdout);
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
  print(child);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr) return 1;
  print(window);
  EnumChildWindows(window, print_child, 0);
  return 0;
}
