#include <cstdlib>
#include <windows.h>

#include "infra/runtime/termination.hpp"

namespace zelq {

namespace {

std::function<void(int)>* registered = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  // Runs on a thread the system starts for it; returning ends the process, so the clean-up
  // happens before.
  if (registered != nullptr) (*registered)(static_cast<int>(event));
  return TRUE;
}

}  // namespace

void on_termination(std::function<void(int)> handler) {
  registered = new std::function<void(int)>(std::move(handler));  // for the life of the process
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
}

void end_by(int signal) {
  std::_Exit(128 + signal);
}

}  // namespace zelq
