/*
 * Turns failure codes into their wire names and builds failures. fail() trims the text and keeps
 * only its end through the text.hpp helpers; uncoded() keeps its text exactly as given; to_wire()
 * puts the code and the detail together with '|', but an uncoded failure goes out as its text
 * alone.
 */
#include "domain/failure.hpp"

#include <array>

#include "domain/text.hpp"

namespace zelq {

std::string_view to_string(FailureCode code) {
  // In the order of the enumeration; Uncoded has no name.
  static constexpr std::array<std::string_view, 15> names = {
      "E_BAD_IP",     "E_BAD_PASSPHRASE", "E_WORKSPACE", "E_CONNECT",   "E_RUNTIME",
      "E_PASSPHRASE", "E_INSTALL",        "E_LAUNCH",    "E_FEED",      "E_PAYLOAD",
      "E_S_NOTV",     "E_S_LOGIN",        "E_S_CERT",    "E_S_INSTALL", ""};
  // at() throws std::out_of_range for a value beyond the fifteen entries; Uncoded, the fifteenth
  // enumerator, gives the empty name.
  return names.at(static_cast<std::size_t>(code));
}

std::string failure_detail(std::string_view text) {
  return std::string(last_chars(trim_unicode(text), max_detail_chars));
}

Failure fail(FailureCode code, std::string_view text) {
  return {code, failure_detail(text)};
}

Failure uncoded(std::string text) {
  return {FailureCode::Uncoded, std::move(text)};
}

std::string to_wire(const Failure& failure) {
  // An uncoded failure with an empty detail goes out as an empty string.
  if (failure.code == FailureCode::Uncoded) return failure.detail;
  std::string out(to_string(failure.code));
  if (!failure.detail.empty()) {
    out += '|';
    out += failure.detail;
  }
  return out;
}

}  // namespace zelq
