// The release kit's command line: options "--name VALUE" or "--name=VALUE", flags "--name",
// "--" before operands that begin with "-". Each subcommand says which options it takes.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelq::release_kit {

struct OptionSpec {
  std::string_view name;  // without "--"
  bool takes_value = true;
  bool required = false;
};

class Arguments {
 public:
  // The failure names what is wrong (an unknown or repeated option, a missing value or a
  // missing required option).
  static std::expected<Arguments, std::string> parse(std::span<const std::string> args,
                                                     std::span<const OptionSpec> options);

  std::optional<std::string> value(std::string_view name) const;
  bool flag(std::string_view name) const { return m_values.contains(std::string(name)); }
  const std::vector<std::string>& operands() const { return m_operands; }

 private:
  std::map<std::string, std::string, std::less<>> m_values;
  std::vector<std::string> m_operands;
};

}  // namespace zelq::release_kit
