#include "commands/command_registry.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>

#include "commands/arguments.hpp"
#include "commands/command_bodies.hpp"

namespace zelq::commands {
namespace asio = boost::asio;

namespace {

using Task = asio::awaitable<Reply>;

// Extracts the arguments, then runs the body; an argument failure skips the body.
Task run_async(const Services& services, std::string_view name, json::Json args) {
  if (name == "check_update") {
    auto brand = optional_string(name, args, "brand");
    if (!brand) co_return std::unexpected(brand.error());
    co_return co_await check_update(services, std::move(*brand));
  }
  if (name == "samsung_scan") co_return co_await samsung_scan(services);
  if (name == "start_install") {
    auto ip = required_string(name, args, "ip");
    if (!ip) co_return std::unexpected(ip.error());
    auto passphrase = required_string(name, args, "passphrase");
    if (!passphrase) co_return std::unexpected(passphrase.error());
    co_return co_await start_install(services, std::move(*ip), std::move(*passphrase));
  }
  // samsung_install
  auto ip = required_string(name, args, "ip");
  if (!ip) co_return std::unexpected(ip.error());
  co_return co_await samsung_install(services, std::move(*ip));
}

std::string escaped_failure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string("internal error: ") + e.what();
  } catch (...) {
    return "internal error";
  }
}

}  // namespace

CommandRegistry::CommandRegistry(Services services) : m_services(std::move(services)) {}

bool CommandRegistry::dispatch(std::string_view name, const json::Json& args,
                               Responder respond) const {
  if (name == "get_saved_tv") {
    respond(get_saved_tv());
    return true;
  }
  static constexpr std::string_view async_commands[] = {"check_update", "samsung_scan",
                                                        "start_install", "samsung_install"};
  const auto* known = std::ranges::find(async_commands, name);
  if (known == std::end(async_commands)) return false;

  // The task owns copies of everything it uses: the call returns before the task runs.
  auto task = [](Services services, std::string_view command, json::Json args) -> Task {
    co_return co_await run_async(services, command, std::move(args));
  };
  // Each command on a strand of its own: the runtime has several threads, and the awaitable
  // operators (a run racing its time limit) must not complete and cancel on two at once.
  asio::co_spawn(asio::make_strand(m_services.runtime), task(m_services, *known, args),
                 [respond = std::move(respond)](std::exception_ptr error, Reply reply) {
                   if (error)
                     respond(std::unexpected(escaped_failure(error)));
                   else
                     respond(std::move(reply));
                 });
  return true;
}

std::string unknown_command(std::string_view name) {
  return "unknown command: " + std::string(name);
}

}  // namespace zelq::commands
