// Ends the tools of this program's runs when the program ends in any way, a SIGKILL or a crash
// included, when no destructor gets to run. On Linux and macOS a small guard process, forked
// once, holds the reading end of a pipe whose other end only this program holds; when this
// program ends, the pipe reports end of file and the guard kills every tool's process group
// listed in a table the two share (watching and unwatching cost no system call and never wake
// the guard). On Windows each tool's job object does this by itself (it kills its processes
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
