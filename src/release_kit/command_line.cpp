#include "release_kit/command_line.hpp"

#include <algorithm>

namespace zelq::release_kit {

std::expected<Arguments, std::string> Arguments::parse(std::span<const std::string> args,
                                                       std::span<const OptionSpec> options) {
  Arguments out;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_end || !arg.starts_with("--") || arg == "-") {
      out.m_operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto spec = std::ranges::find(options, name, &OptionSpec::name);
    if (spec == options.end()) return std::unexpected("unknown option --" + name);
    if (out.m_values.contains(name)) return std::unexpected("--" + name + " is given twice");
    std::string value;
    if (spec->takes_value) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return std::unexpected("--" + name + " needs a value");
      }
    } else if (equals != std::string::npos) {
      return std::unexpected("--" + name + " takes no value");
    }
    out.m_values.emplace(name, std::move(value));
  }
  for (const OptionSpec& spec : options) {
    if (spec.required && !out.m_values.contains(spec.name))
      return std::unexpected("--" + std::string(spec.name) + " is required");
  }
  return out;
}

std::optional<std::string> Arguments::value(std::string_view name) const {
  const auto it = m_values.find(name);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

}  // namespace zelq::release_kit
