// The page's five commands by name. Both hosts (the desktop shell and zelq-headless) deliver
// calls here and carry the answers back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/reply.hpp"
#include "commands/services.hpp"
#include "infra/json.hpp"

namespace zelq::commands {

using Responder = std::function<void(Reply)>;

class CommandRegistry {
 public:
  explicit CommandRegistry(Services services);

  // Runs the command `name` (compared exactly) with the JSON object `args`. Returns false, and
  // does nothing else, when `name` is not one of the five commands. `get_saved_tv` answers before
  // this returns; the other four start a task on the runtime and answer from it later. `respond`
  // is called exactly once for a handled call, from any thread, and must not block.
  bool dispatch(std::string_view name, const json::Json& args, Responder respond) const;

 private:
  Services m_services;
};

// The shell's answer to a name that is not a command.
std::string unknown_command(std::string_view name);

}  // namespace zelq::commands
