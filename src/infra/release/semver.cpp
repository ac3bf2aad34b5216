/*
 * Parses semantic version text and orders versions by precedence. parse_semver strips leading "v"
 * characters, validates and drops build metadata after the first '+', then splits off the
 * pre-release after the first '-'. It requires exactly three numeric core parts with no leading
 * zeros. The comparison orders by the core numbers first and then by pre-release identifiers.
 */
#include "infra/release/semver.hpp"

#include <charconv>
#include <tuple>

namespace zelq::release {
namespace {

bool numeric(std::string_view s) {
  // An empty string is not numeric, so empty parts are rejected wherever this is used.
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A numeric part: digits, no leading zero (but "0").
std::optional<unsigned long long> number(std::string_view s) {
  if (!numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports an out-of-range value, so "18446744073709551616" (2^64) gives nullopt
  // instead of wrapping.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

bool identifier_ok(std::string_view s) {
  return !s.empty()
         && s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-")
                == std::string_view::npos;
}

// Keeps empty parts: "1..2" gives {"1", "", "2"} and "" gives {""}. Callers then reject those
// empty parts as invalid.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  while (text.starts_with('v')) text.remove_prefix(1);
  // '+' is handled first, so a '-' inside build metadata ("1.2.3+a-b") does not start a
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (std::string_view id : split(text.substr(plus + 1), '.'))
      if (!identifier_ok(id)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Only the first '-' splits: "1.2.3-rc-1" gets the single identifier "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  SemVer v;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major, v.minor = *minor, v.patch = *patch;
  if (!pre.empty()) {
    for (std::string_view id : split(pre, '.')) {
      // A numeric identifier with a leading zero, such as "01", fails number() and rejects the
      // whole text.
      if (!identifier_ok(id) || (numeric(id) && !number(id))) return std::nullopt;
      v.pre.emplace_back(id);
    }
  }
  return v;
}

std::strong_ordering SemVer::operator<=>(const SemVer& o) const {
  if (auto c = std::tie(major, minor, patch) <=> std::tie(o.major, o.minor, o.patch); c != 0)
    return c;
  // A pre-release comes before its release.
  if (pre.empty() || o.pre.empty()) return pre.empty() <=> o.pre.empty();
  for (std::size_t i = 0; i < pre.size() && i < o.pre.size(); ++i) {
    const bool a_num = numeric(pre[i]), b_num = numeric(o.pre[i]);
    if (a_num && b_num) {
      if (auto c = *number(pre[i]) <=> *number(o.pre[i]); c != 0) return c;
    } else if (a_num != b_num) {
      return a_num ? std::strong_ordering::less : std::strong_ordering::greater;  // numbers first
    } else if (auto c = pre[i].compare(o.pre[i]) <=> 0; c != 0) {
      return c;
    }
  }
  // When every shared identifier is equal, the longer list wins: "rc" < "rc.1".
  return pre.size() <=> o.pre.size();
}

}  // namespace zelq::release
