// What a command needs from the running application: its shipped resource folder and a way to
// tell the page about progress. The desktop shell and the headless host each provide one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "infra/json.hpp"

namespace zelq {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // The read-only folder of files shipped beside the program. The failure text is passed on to
  // the page unchanged. Any thread.
  virtual std::expected<std::filesystem::path, std::string> resource_dir() const = 0;

  // Sends an application-wide event to the page. Best effort: any thread, never blocks, and a
  // failed delivery is dropped. Events of one thread arrive in the order they were sent.
  virtual void emit(std::string_view event, const json::Json& payload) const = 0;
};

}  // namespace zelq
