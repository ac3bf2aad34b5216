// Semantic versions (semver.org 2.0): parsing and precedence.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelq::release {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers; empty for a release
  // Build metadata is read and ignored: it has no precedence.

  std::strong_ordering operator<=>(const SemVer& other) const;
  bool operator==(const SemVer& other) const { return (*this <=> other) == 0; }
};

// "1.2.3", "1.2.3-rc.1+build.5"; leading "v" characters are ignored. nullopt for anything else.
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace zelq::release
