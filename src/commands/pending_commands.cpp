// Commands whose pipelines have not been built yet answer with a well-formed failure.
#include "commands/command_bodies.hpp"

namespace zelq::commands {
namespace {
Reply not_available() {
  return std::unexpected(std::string("E_RUNTIME|no disponible"));
}
}  // namespace

boost::asio::awaitable<Reply> samsung_scan(const Services&) {
  co_return not_available();
}
boost::asio::awaitable<Reply> samsung_install(const Services&, std::string) {
  co_return not_available();
}

}  // namespace zelq::commands
