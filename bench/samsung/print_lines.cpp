// A stand-in tool that prints N short progress lines to standard error as fast as it can.
// Usage: zelq-bench-print-lines N [anything else is ignored]
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  static char buffer[1 << 16];
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
  for (long i = 0; i < n; ++i) std::fprintf(stderr, "uploading chunk %ld\n", i);
  return 0;
}
