// What the programs that run the commands do first, the window and zelq-headless alike.
#pragma once

namespace zelq::app {

// Starts the tool guard (tool_guard::start), sweeps what earlier runs left behind around the
// installed application (sweep_leftovers), and initialises the HTTP library (http::global_init).
// Call once, on the main thread, before any other thread starts: the guard is forked from a
// process that is still small, and the HTTP library's initialisation is not thread-safe.
void start_up();

}  // namespace zelq::app
