// Ends the tools of this program's runs when the program ends in any way, a SIGKILL or a crash
// included, when no destructor gets to run. On Linux and macOS a small guard process, forked
// once, holds one end of a socket whose other end only this program holds; when this program
// ends, the socket reports end of file and the guard kills every tool's process group it was
// told about. On Windows each tool's job object does this by itself (it kills its processes
// when its last handle closes), so these do nothing there.
#pragma once

namespace zelq::tool_guard {

// Forks the guard now, while the program has few threads and descriptors; otherwise it is
// forked at the first watch(). Idempotent. Any thread.
void start();

// The guard kills process group `group` if this program ends before unwatch(group). Call right
// after the group's leader started, and unwatch before the leader is reaped (an unreaped leader
// keeps its group id from being reused). Best effort: without a guard nothing happens. Any
// thread.
void watch(int group);
void unwatch(int group);

}  // namespace zelq::tool_guard
