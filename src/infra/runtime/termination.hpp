// Asked to end from outside (SIGTERM from a session manager or kill, SIGINT from Ctrl+C, SIGHUP
// from a closed terminal; on Windows the console's Ctrl+C, Ctrl+Break and close), a program
// without a window takes the same path as a normal end, so that its tools are ended and its
// folders removed. (The window has its own: its event loop closes it.)
#pragma once

#include <functional>

namespace zelq {

// Calls `handler` with the signal, once, on a thread of its own. Call once, first thing in
// main, before any other thread starts: the signals are then held back from every thread but
// that one, so none of them is interrupted.
void on_termination(std::function<void(int signal)> handler);

// Ends the process as `signal` would have by default, after the handler's clean-up.
[[noreturn]] void end_by(int signal);

}  // namespace zelq
