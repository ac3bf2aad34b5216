/*
 * Pulls named string arguments out of a command's JSON args. A missing or mistyped key becomes an
 * uncoded failure whose text names the key and the command. Both extractors look keys up through
 * member().
 */
#include "commands/arguments.hpp"

namespace zelq::commands {
namespace {

// Example: invalid("check_tv", "ip", "expected a string") gives "invalid args `ip` for command
// `check_tv`: expected a string".
Failure invalid(std::string_view command, std::string_view key, std::string_view why) {
  return uncoded("invalid args `" + std::string(key) + "` for command `" + std::string(command)
                 + "`: " + std::string(why));
}

const json::Json* member(const json::Json& args, std::string_view key) {
  // Args that are not an object (an array, null) have no keys, so every required key reports as
  // missing.
  if (!args.is_object()) return nullptr;
  const auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

result<std::string> required_string(std::string_view command, const json::Json& args,
                                    std::string_view key) {
  const json::Json* value = member(args, key);
  if (value == nullptr)
    return std::unexpected(invalid(command, key, "missing required key " + std::string(key)));
  if (!value->is_string()) return std::unexpected(invalid(command, key, "expected a string"));
  return value->get<std::string>();
}

result<std::optional<std::string>> optional_string(std::string_view command, const json::Json& args,
                                                   std::string_view key) {
  const json::Json* value = member(args, key);
  // JSON null counts as absent, the same as a missing key. An empty string is a present value.
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(invalid(command, key, "expected a string"));
  return std::optional<std::string>{value->get<std::string>()};
}

}  // namespace zelq::commands
