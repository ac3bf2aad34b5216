// A child process for the runner tests. Arguments are steps, run in order:
//   out TEXT | err TEXT   write TEXT to standard output / error
//   hex HEX               write raw bytes to standard output
//   many N out|err TEXT   write TEXT N times to standard output / error
//   env NAME              write the variable's value (or "<unset>") and a line feed
//   stdin                 write how many bytes standard input held
//   ask QUESTION          as a prompting tool does: a moment later, drop what standard input
//                         already holds, write QUESTION, then write "[" + the rest of standard
//                         input + "]"
//   sleep MS              sleep
//   grandchild MS         start a process that sleeps MS holding both pipes; write its pid
//                         (also to the file $ZELQ_PIDFILE, when set)
//   detach MS             as grandchild, but the grandchild closes the pipes
//   exit N                exit with N
//   kill                  die by SIGKILL
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (step == "out" || step == "err") {
      std::fputs(value.c_str(), step == "out" ? stdout : stderr);
      std::fflush(nullptr);
      ++i;
    } else if (step == "many" && i + 3 < argc) {
      std::FILE* stream = std::string(argv[i + 2]) == "out" ? stdout : stderr;
      for (long n = std::stol(value); n > 0; --n) std::fputs(argv[i + 3], stream);
      std::fflush(stream);
      i += 3;
    } else if (step == "hex") {
      for (std::size_t k = 0; k + 1 < value.size(); k += 2)
        std::fputc(std::stoi(value.substr(k, 2), nullptr, 16), stdout);
      std::fflush(stdout);
      ++i;
    } else if (step == "env") {
      const char* v = std::getenv(value.c_str());
      std::printf("%s\n", v ? v : "<unset>");
      std::fflush(stdout);
      ++i;
    } else if (step == "stdin") {
      std::size_t n = 0;
      while (std::fgetc(stdin) != EOF) ++n;
      std::printf("%zu", n);
      std::fflush(stdout);
    } else if (step == "ask") {
      // What came before the question is dropped, as by a tool that reads from its start; the
      // moment lets an answer sent too early arrive first.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int flags = ::fcntl(0, F_GETFL);
      ::fcntl(0, F_SETFL, flags | O_NONBLOCK);
      char dropped[256];
      while (::read(0, dropped, sizeof dropped) > 0) {
      }
      ::fcntl(0, F_SETFL, flags);
      std::fputs(value.c_str(), stdout);
      std::fflush(stdout);
      std::string answer;
      for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) answer += static_cast<char>(c);
      std::printf("[%s]", answer.c_str());
      std::fflush(stdout);
      ++i;
    } else if (step == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(value)));
      ++i;
    } else if (step == "grandchild" || step == "detach") {
      const pid_t pid = ::fork();
      if (pid == 0) {
        if (step == "detach") {
          ::close(1);
          ::close(2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(value)));
        std::_Exit(0);
      }
      std::printf("%d\n", static_cast<int>(pid));
      std::fflush(stdout);
      if (const char* file = std::getenv("ZELQ_PIDFILE")) {
        if (std::FILE* f = std::fopen(file, "w")) {
          std::fprintf(f, "%d", static_cast<int>(pid));
          std::fclose(f);
        }
      }
      ++i;
    } else if (step == "exit") {
      return std::stoi(value);
    } else if (step == "kill") {
      ::kill(::getpid(), SIGKILL);
    }
  }
  return 0;
}
