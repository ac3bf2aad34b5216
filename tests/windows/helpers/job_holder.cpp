// Starts the test child as the program starts its tools, writes the child's process id to the
// file ARGV[2], then dies at once by TerminateProcess, as a program killed from the Task Manager
// does: nothing of ours runs after that. The tests look at what is left.
//   zelq-job-holder CHILD PIDFILE STEPS...
#include <fstream>
#include <windows.h>

#include <boost/asio/io_context.hpp>

#include "infra/process/child_process.hpp"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  boost::asio::io_context io;
  const std::vector<std::string> steps(argv + 3, argv + argc);
  auto child = zelq::ChildProcess::start(io.get_executor(), argv[1], steps, {});
  if (!child) return 3;
  std::ofstream(argv[2]) << (*child)->pid();
  // Time for the child to start its own child (and write that one's id).
  Sleep(1000);
  TerminateProcess(GetCurrentProcess(), 9);
  return 0;
}
