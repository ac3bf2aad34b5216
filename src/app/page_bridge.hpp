// The shell's side of window.__ZELQ__: page messages in, command results and events out. Every
// call, the backend's commands and the window's own (its updater, relaunch), goes through the one
// command table. No wx here; the window supplies how scripts reach the page and how work reaches
// its thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_registry.hpp"
#include "infra/json.hpp"

namespace zelq::app {

class PageBridge : public std::enable_shared_from_this<PageBridge> {
 public:
  using Evaluate = std::function<void(const std::string& script)>;  // GUI thread only
  using PostToGui = std::function<void(std::function<void()>)>;     // any thread
  using OtherMessage = std::function<void(std::string_view text)>;  // GUI thread

  PageBridge(const commands::CommandRegistry& registry, PostToGui post, Evaluate evaluate,
             OtherMessage other);

  // A message the page posted: {"id":N,"cmd":NAME,"args":{...}} for a command, or
  // {"id":N,"op":NAME} for the shell's own operations. `page_url` is the document that was
  // showing; messages from any other origin are dropped. GUI thread.
  void on_message(std::string_view page_url, std::string_view text);

  // Delivers an event to every listener of the page. Any thread; never blocks. Dropped when the
  // bridge is gone by the time the GUI thread gets to it.
  void emit(std::string_view event, const json::Json& payload);

 private:
  void settle(const json::Json& id, const commands::Reply& reply);  // any thread
  void progress(const json::Json& id, const json::Json& event);     // any thread
  // Runs `call` (a call of window.__zelqNative) in the page, on the GUI thread. Any thread.
  void post_script(std::string call);

  const commands::CommandRegistry& m_registry;
  PostToGui m_post;
  Evaluate m_evaluate;
  OtherMessage m_other;
};

}  // namespace zelq::app
