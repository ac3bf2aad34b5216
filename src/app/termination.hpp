// Ending the program from outside (a log-out, kill, Ctrl+C in a terminal) closes the window the
// normal way, so that running commands still kill their tools and remove their files.
#pragma once

#include <functional>

namespace zelq::app::platform {

// Calls `close` on the GUI thread when the process is asked to terminate. GUI thread.
void close_on_termination(std::function<void()> close);

}  // namespace zelq::app::platform
