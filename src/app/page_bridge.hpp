// The shell's side of window.__ZELQ__: page messages in, command results and events out.
// No wx here; the window supplies how scripts reach the page and how work reaches its thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_registry.hpp"
#include "infra/json.hpp"

namespace zelq::app {

// The shell's own operations behind window.__ZELQ__.updater and relaunch. Each answers through
// its Responder, from any thread; an operation left empty answers "not available".
struct ShellOperations {
  using Progress = std::function<void(const json::Json& event)>;
  std::function<void(commands::Responder done)> updater_check;
  std::function<void(Progress progress, commands::Responder done)> updater_download_and_install;
  std::function<void(commands::Responder done)> relaunch;
};

class PageBridge : public std::enable_shared_from_this<PageBridge> {
 public:
  using Evaluate = std::function<void(const std::string& script)>;  // GUI thread only
  using PostToGui = std::function<void(std::function<void()>)>;     // any thread
  using OtherMessage = std::function<void(std::string_view text)>;  // GUI thread

  PageBridge(const commands::CommandRegistry& registry, PostToGui post, Evaluate evaluate,
             OtherMessage other, ShellOperations operations = {});

  // A message the page posted. `page_url` is the document that was showing; messages from any
  // other origin are dropped. GUI thread.
  void on_message(std::string_view page_url, std::string_view text);

  // Delivers an event to every listener of the page. Any thread; never blocks. Dropped when the
  // bridge is gone by the time the GUI thread gets to it.
  void emit(std::string_view event, const json::Json& payload);

 private:
  void settle(const json::Json& id, const commands::Reply& reply);  // any thread
  void progress(const json::Json& id, const json::Json& event);     // any thread
  void run_operation(const std::string& op, const json::Json& id);

  const commands::CommandRegistry& m_registry;
  PostToGui m_post;
  Evaluate m_evaluate;
  OtherMessage m_other;
  ShellOperations m_operations;
};

}  // namespace zelq::app
