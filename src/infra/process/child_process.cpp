/*
 * Merges a child's environment by removing each entry that an override names, then appending the
 * overrides in order; also formats system errors.
 */
#include "infra/process/child_process.hpp"

namespace zelq {

std::vector<std::string> merge_environment(std::vector<std::string> current, const EnvPairs& extra,
                                           bool (*same_name)(std::string_view, std::string_view)) {
  auto set_later = [&](std::string_view name, std::size_t from) {
    for (std::size_t j = from; j < extra.size(); ++j)
      if (same_name(extra[j].first, name)) return true;
    return false;
  };
  std::erase_if(current, [&](const std::string& entry) {
    // The name is the text before the first '='; an entry with no '=' is compared whole.
    return set_later(std::string_view(entry).substr(0, entry.find('=')), 0);
  });
  // Of overrides that share a name only the last is added: {A=1, a=2} with a case-blind same_name
  // gives only a=2.
  for (std::size_t i = 0; i < extra.size(); ++i)
    if (!set_later(extra[i].first, i + 1))
      current.push_back(extra[i].first + "=" + extra[i].second);
  return current;
}

std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace zelq
