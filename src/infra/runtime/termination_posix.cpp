#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>

#include "infra/runtime/termination.hpp"

namespace zelq {

namespace {

sigset_t termination_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
  return set;
}

}  // namespace

void on_termination(std::function<void(int)> handler) {
  const sigset_t set = termination_signals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);  // inherited by every thread started from here on
  std::thread([set, handler = std::move(handler)] {
    int sig = 0;
    while (::sigwait(&set, &sig) != 0) {
    }
    handler(sig);
  }).detach();
}

void end_by(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // if the signal did not end the process after all
}

}  // namespace zelq
