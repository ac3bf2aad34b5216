// A tiny stand-in for an installed application, built once per version: when run it appends
// its version to the file named by $ZELQ_TEST_APP_REPORT.
#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* report = std::getenv("ZELQ_TEST_APP_REPORT")) {
    if (std::FILE* f = std::fopen(report, "a")) {
      std::fprintf(f, "%s\n", ZELQ_TEST_APP_VERSION);
      std::fclose(f);
    }
  }
  std::printf("%s\n", ZELQ_TEST_APP_VERSION);
  return 0;
}
