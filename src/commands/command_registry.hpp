// The table of commands the page may call, by name: the backend's, and whatever a host
// adds beside them (the window: its self-updater and relaunch). Both hosts (the desktop shell
// and zelq-headless) deliver calls here and carry the answers back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "commands/reply.hpp"
#include "commands/services.hpp"
#include "infra/json.hpp"

namespace zelq::commands {

// Where a call's answer goes: exactly once, from any thread; must not block.
using Responder = std::function<void(Reply)>;
// Where a command that reports progress on the way (the updater's download) sends it: from any
// thread; must not block. May be empty.
using ProgressSink = std::function<void(const json::Json& event)>;

// A command: it answers through `respond`, before returning or later.
using Handler =
    std::function<void(const json::Json& args, const Responder& respond, ProgressSink progress)>;

struct Command {
  std::string name;
  Handler run;
};

// A handler that runs `body` as a task of its own on `runtime`, on a strand of its own: the
// runtime has several threads, and a run racing its time limit must not complete and cancel on
// two at once. The task owns copies of its arguments: the call returns before it runs.
Handler task(
    boost::asio::any_io_executor runtime,
    std::function<boost::asio::awaitable<Reply>(json::Json args, ProgressSink progress)> body);

// get_saved_tv, check_update, samsung_scan, start_install, samsung_install, check_tv,
// support_details, devmode_renewal and renew_devmode; check_tv and support_details share what this
// run remembers of failed installs and checks.
std::vector<Command> page_commands(const Services& services);

class CommandRegistry {
 public:
  explicit CommandRegistry(std::vector<Command> commands);

  // Runs the command `name` (compared exactly) with the JSON object `args`. Returns false, and
  // does nothing else, when there is no such command. Whatever a command throws becomes its
  // answer here, so nothing escapes into the host's callbacks.
  bool dispatch(std::string_view name, const json::Json& args, Responder respond,
                ProgressSink progress = {}) const;

 private:
  std::vector<Command> m_commands;
};

// The shell's answer to a name that is not a command.
Failure unknown_command(std::string_view name);

}  // namespace zelq::commands
