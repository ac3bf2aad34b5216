/*
 * Turns page messages into registry dispatches and answers them as calls on the page's
 * window.__zelqNative: settle for a reply, progress for progress events, emit for events. Each
 * script is posted to the GUI thread and evaluated there; callbacks hold the bridge weakly, so
 * anything arriving after it is gone is dropped.
 */
#include "app/page_bridge.hpp"

#include "app/navigation_policy.hpp"

namespace zelq::app {

PageBridge::PageBridge(const commands::CommandRegistry& registry, PostToGui post, Evaluate evaluate,
                       OtherMessage other)
    : m_registry(registry),
      m_post(std::move(post)),
      m_evaluate(std::move(evaluate)),
      m_other(std::move(other)) {}

void PageBridge::on_message(std::string_view page_url, std::string_view text) {
  if (!is_own_page(page_url)) return;
  auto message = json::parse_unique(text);
  // Only an object with an integer id can be a call; other messages, and calls naming neither cmd
  // nor op, go to m_other.
  const bool is_call = message && message->is_object() && message->contains("id")
                       && (*message)["id"].is_number_integer();
  const std::string* cmd = is_call ? json::string_member(*message, "cmd") : nullptr;
  const std::string* op = is_call ? json::string_member(*message, "op") : nullptr;
  if (cmd == nullptr && op == nullptr) {
    if (m_other) m_other(text);
    return;
  }
  const json::Json id = (*message)["id"];
  const std::string& name = cmd != nullptr ? *cmd : *op;
  const json::Json args = message->value("args", json::Json::object());
  auto respond = [weak = weak_from_this(), id](commands::Reply reply) {
    if (auto self = weak.lock()) self->settle(id, reply);
  };
  auto progress = [weak = weak_from_this(), id](const json::Json& event) {
    if (auto self = weak.lock()) self->progress(id, event);
  };
  // A name the registry does not dispatch is settled at once as failed: unknown_command for cmd,
  // "not available" for op.
  if (!m_registry.dispatch(name, args, respond, progress))
    settle(id, std::unexpected(cmd != nullptr ? commands::unknown_command(name)
                                              : uncoded("not available")));
}

void PageBridge::settle(const json::Json& id, const commands::Reply& reply) {
  // On failure the page gets the error through to_wire, with false as the second argument.
  const json::Json value = reply ? *reply : json::Json(to_wire(reply.error()));
  post_script("settle(" + json::dump_compact(id) + (reply ? ",true," : ",false,")
              + json::dump_compact(value) + ")");
}

void PageBridge::progress(const json::Json& id, const json::Json& event) {
  post_script("progress(" + json::dump_compact(id) + "," + json::dump_compact(event) + ")");
}

void PageBridge::emit(std::string_view event, const json::Json& payload) {
  post_script("emit(" + json::dump_compact(json::Json(event)) + "," + json::dump_compact(payload)
              + ")");
}

void PageBridge::post_script(std::string call) {
  // Without __zelqNative defined in the page, the script does nothing.
  std::string script = "window.__zelqNative&&__zelqNative." + call + ";";
  m_post([weak = weak_from_this(), script = std::move(script)] {
    if (auto self = weak.lock()) self->m_evaluate(script);
  });
}

}  // namespace zelq::app
