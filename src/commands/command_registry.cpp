/*
 * Builds the page's command table and dispatches calls to it by exact name. Synchronous commands
 * respond inline. Asynchronous ones are wrapped by task(), which spawns the body as a coroutine on
 * a fresh strand and hands its Reply, or the exception it threw converted to a failure, to the
 * responder. Each *_call helper extracts its arguments first and answers the argument failure
 * without running the body. The install calls interpose StageNotes on the app handle to record the
 * stages that were emitted, and on failure pass them to the shared SupportLog. check_tv also
 * writes to that log, and support_details reads it.
 */
#include "commands/command_registry.hpp"

#include <algorithm>
#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>

#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"
#include "commands/tv_check_commands.hpp"
#include "domain/text.hpp"

namespace zelq::commands {

namespace asio = boost::asio;

namespace {

// What a command that threw answers.
Reply escaped(std::exception_ptr error) {
  // Rethrowing recovers the exception's type. A std::exception contributes its what() text;
  // anything else gets a generic message. Both are uncoded.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::unexpected(uncoded(std::string("internal error: ") + e.what()));
  } catch (...) {
    return std::unexpected(uncoded("internal error"));
  }
}

// The arguments are extracted first; a missing or mistyped one answers before the body runs.
asio::awaitable<Reply> check_update_call(Services s, json::Json args) {
  auto brand = optional_string("check_update", args, "brand");
  if (!brand) co_return std::unexpected(std::move(brand.error()));
  co_return co_await check_update(std::move(s), std::move(*brand));
}

asio::awaitable<Reply> start_install_call(Services s, json::Json args,
                                          std::shared_ptr<SupportLog> log) {
  auto ip = required_string("start_install", args, "ip");
  if (!ip) co_return std::unexpected(std::move(ip.error()));
  auto passphrase = required_string("start_install", args, "passphrase");
  if (!passphrase) co_return std::unexpected(std::move(passphrase.error()));
  // StageNotes wraps the original app handle, so events still reach the page while the
  // install-progress stages are recorded.
  auto notes = std::make_shared<StageNotes>(s.app);
  s.app = notes;
  // The passphrase is copied before it is moved into the body, so that a logged failure can have
  // it redacted.
  const std::vector<std::string> secrets = {*passphrase};
  auto reply = co_await start_install(std::move(s), *ip, std::move(*passphrase));
  // Only failures are logged. The ip is trimmed with trim_unicode, the same trim used when the
  // install saves its record.
  if (!reply)
    log->install_failed("lg", std::string(trim_unicode(*ip)), reply.error(), notes->stages(),
                        secrets);
  co_return reply;
}

asio::awaitable<Reply> samsung_install_call(Services s, json::Json args,
                                            std::shared_ptr<SupportLog> log) {
  auto ip = required_string("samsung_install", args, "ip");
  if (!ip) co_return std::unexpected(std::move(ip.error()));
  auto notes = std::make_shared<StageNotes>(s.app);
  s.app = notes;
  auto reply = co_await samsung_install(std::move(s), *ip);
  if (!reply)
    log->install_failed("samsung", std::string(trim_unicode(*ip)), reply.error(), notes->stages(),
                        {});
  co_return reply;
}

asio::awaitable<Reply> check_tv_call(json::Json args, std::shared_ptr<SupportLog> log) {
  auto brand = required_string("check_tv", args, "brand");
  if (!brand) co_return std::unexpected(std::move(brand.error()));
  auto ip = required_string("check_tv", args, "ip");
  if (!ip) co_return std::unexpected(std::move(ip.error()));
  co_return co_await check_tv(std::move(*brand), std::move(*ip), std::move(log));
}

asio::awaitable<Reply> renew_devmode_call(Services s, json::Json args) {
  auto ip = required_string("renew_devmode", args, "ip");
  if (!ip) co_return std::unexpected(std::move(ip.error()));
  auto passphrase = required_string("renew_devmode", args, "passphrase");
  if (!passphrase) co_return std::unexpected(std::move(passphrase.error()));
  co_return co_await renew_devmode(std::move(s), std::move(*ip), std::move(*passphrase));
}

}  // namespace

// The body takes args by value and the completion handler copies respond, so the task does not
// depend on the caller's references, which end when the handler returns.
Handler task(asio::any_io_executor runtime,
             std::function<asio::awaitable<Reply>(json::Json args, ProgressSink progress)> body) {
  return [runtime, body = std::move(body)](const json::Json& args, const Responder& respond,
                                           ProgressSink progress) {
    // Each call gets a new strand, so separate calls still run in parallel while one task's
    // completion and cancellation stay serialized.
    asio::co_spawn(asio::make_strand(runtime), body(args, std::move(progress)),
                   [respond](std::exception_ptr error, Reply reply) {
                     // An exception that escaped the coroutine arrives as `error`, and the reply
                     // is replaced by escaped(error).
                     respond(error ? escaped(error) : std::move(reply));
                   });
  };
}

std::vector<Command> page_commands(const Services& s) {
  // What this run remembers for support: the installs' failures and the checks' findings.
  auto log = std::make_shared<SupportLog>();
  // The calls are plain functions, not lambdas: a coroutine keeps its parameters, never a
  // lambda's captures.
  return {
      {"get_saved_tv",
       [](const json::Json&, const Responder& respond, ProgressSink) { respond(get_saved_tv()); }},
      {"check_update",
       task(s.runtime,
            [s](json::Json args, ProgressSink) { return check_update_call(s, std::move(args)); })},
      {"samsung_scan", task(s.runtime, [s](json::Json, ProgressSink) { return samsung_scan(s); })},
      {"start_install", task(s.runtime,
                             [s, log](json::Json args, ProgressSink) {
                               // Each call receives copies of the services and the shared log, so
                               // the spawned task owns what it uses.
                               return start_install_call(s, std::move(args), log);
                             })},
      {"samsung_install", task(s.runtime,
                               [s, log](json::Json args, ProgressSink) {
                                 return samsung_install_call(s, std::move(args), log);
                               })},
      {"check_tv",
       task(s.runtime,
            [log](json::Json args, ProgressSink) { return check_tv_call(std::move(args), log); })},
      {"support_details", [log](const json::Json&, const Responder& respond,
                                ProgressSink) { respond(support_details(*log)); }},
      {"devmode_renewal",
       [](const json::Json& args, const Responder& respond, ProgressSink) {
         // Runs inline. A missing or mistyped ip answers through respond and returns without
         // reading the devmode file.
         auto ip = required_string("devmode_renewal", args, "ip");
         if (!ip) return respond(std::unexpected(std::move(ip.error())));
         respond(devmode_renewal(std::move(*ip)));
       }},
      {"renew_devmode",
       task(s.runtime,
            [s](json::Json args, ProgressSink) { return renew_devmode_call(s, std::move(args)); })},
  };
}

CommandRegistry::CommandRegistry(std::vector<Command> commands) : m_commands(std::move(commands)) {}

bool CommandRegistry::dispatch(std::string_view name, const json::Json& args, Responder respond,
                               ProgressSink progress) const {
  // A linear search; with duplicate names, the first command in the vector wins.
  const auto command = std::ranges::find(m_commands, name,
                                         [](const Command& c) { return std::string_view(c.name); });
  if (command == m_commands.end()) return false;
  try {
    // Exceptions thrown by the handler itself are answered here: by a synchronous command, or
    // while a coroutine is being created. Exceptions inside a spawned task reach task()'s
    // completion handler instead.
    command->run(args, respond, std::move(progress));
  } catch (...) {
    respond(escaped(std::current_exception()));
  }
  return true;
}

Failure unknown_command(std::string_view name) {
  return uncoded("unknown command: " + std::string(name));
}

}  // namespace zelq::commands
