#include "app/page_bridge.hpp"

#include "app/navigation_policy.hpp"

namespace zelq::app {

PageBridge::PageBridge(const commands::CommandRegistry& registry, PostToGui post, Evaluate evaluate,
                       OtherMessage other, ShellOperations operations)
    : m_registry(registry),
      m_post(std::move(post)),
      m_evaluate(std::move(evaluate)),
      m_other(std::move(other)),
      m_operations(std::move(operations)) {}

void PageBridge::on_message(std::string_view page_url, std::string_view text) {
  if (!is_own_page(page_url)) return;
  auto message = json::parse_unique(text);
  const bool is_call = message && message->is_object() && message->contains("id")
                       && (*message)["id"].is_number_integer();
  const std::string* cmd = is_call ? json::string_member(*message, "cmd") : nullptr;
  const std::string* op = is_call ? json::string_member(*message, "op") : nullptr;
  if (cmd == nullptr && op == nullptr) {
    if (m_other) m_other(text);
    return;
  }
  const json::Json id = (*message)["id"];

  if (op != nullptr) {
    run_operation(*op, id);
    return;
  }

  const json::Json args = message->value("args", json::Json::object());
  auto respond = [weak = weak_from_this(), id](commands::Reply reply) {
    if (auto self = weak.lock()) self->settle(id, reply);
  };
  if (!m_registry.dispatch(*cmd, args, respond))
    settle(id, std::unexpected(commands::unknown_command(*cmd)));
}

void PageBridge::run_operation(const std::string& op, const json::Json& id) {
  auto done = [weak = weak_from_this(), id](commands::Reply reply) {
    if (auto self = weak.lock()) self->settle(id, reply);
  };
  if (op == "updater.check" && m_operations.updater_check) {
    m_operations.updater_check(done);
  } else if (op == "updater.downloadAndInstall" && m_operations.updater_download_and_install) {
    m_operations.updater_download_and_install(
        [weak = weak_from_this(), id](const json::Json& event) {
          if (auto self = weak.lock()) self->progress(id, event);
        },
        done);
  } else if (op == "relaunch" && m_operations.relaunch) {
    m_operations.relaunch(done);
  } else {
    settle(id, std::unexpected(std::string("not available")));
  }
}

void PageBridge::progress(const json::Json& id, const json::Json& event) {
  const std::string script = "window.__zelqNative&&__zelqNative.progress(" + json::dump_compact(id)
                             + "," + json::dump_compact(event) + ");";
  m_post([weak = weak_from_this(), script] {
    if (auto self = weak.lock()) self->m_evaluate(script);
  });
}

void PageBridge::settle(const json::Json& id, const commands::Reply& reply) {
  const std::string script = "window.__zelqNative&&__zelqNative.settle(" + json::dump_compact(id)
                             + (reply ? ",true," : ",false,")
                             + json::dump_compact(reply ? *reply : json::Json(reply.error()))
                             + ");";
  m_post([weak = weak_from_this(), script] {
    if (auto self = weak.lock()) self->m_evaluate(script);
  });
}

void PageBridge::emit(std::string_view event, const json::Json& payload) {
  const std::string script = "window.__zelqNative&&__zelqNative.emit("
                             + json::dump_compact(json::Json(event)) + ","
                             + json::dump_compact(payload) + ");";
  m_post([weak = weak_from_this(), script] {
    if (auto self = weak.lock()) self->m_evaluate(script);
  });
}

}  // namespace zelq::app
