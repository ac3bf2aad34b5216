/*
 * Names the eight LG pipeline codes and builds their failure records. fail() sends the tool's text
 * through failure_detail(), which strips Unicode white space and keeps the last 400 characters.
 * to_wire() goes through wire_text(), the one place where a code and a detail are put together.
 */
#include "domain/install_failure.hpp"

#include "domain/text.hpp"

namespace zelq {

std::string_view to_string(FailureCode code) {
  switch (code) {
    case FailureCode::E_BAD_IP:
      return "E_BAD_IP";
    case FailureCode::E_BAD_PASSPHRASE:
      return "E_BAD_PASSPHRASE";
    case FailureCode::E_WORKSPACE:
      return "E_WORKSPACE";
    case FailureCode::E_CONNECT:
      return "E_CONNECT";
    case FailureCode::E_RUNTIME:
      return "E_RUNTIME";
    case FailureCode::E_PASSPHRASE:
      return "E_PASSPHRASE";
    case FailureCode::E_INSTALL:
      return "E_INSTALL";
    case FailureCode::E_LAUNCH:
      return "E_LAUNCH";
  }
  // Only a value that is none of the eight enumerators gets here, and it gets an empty code.
  return "";
}

std::string failure_detail(std::string_view text) {
  return std::string(last_chars(trim_unicode(text), max_detail_chars));
}

InstallFailure fail(FailureCode code, std::string_view text) {
  return {code, failure_detail(text)};
}

// wire_text("E_INSTALL", "") gives "E_INSTALL", and with detail "timeout" it gives
// "E_INSTALL|timeout"; a '|' inside the detail is kept as it is.
std::string wire_text(std::string_view code, std::string_view detail) {
  std::string out(code);
  if (!detail.empty()) {
    out += '|';
    out += detail;
  }
  return out;
}

std::string to_wire(const InstallFailure& failure) {
  return wire_text(to_string(failure.code), failure.detail);
}

}  // namespace zelq
