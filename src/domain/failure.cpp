#include "domain/failure.hpp"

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
    case FailureCode::E_FEED:
      return "E_FEED";
    case FailureCode::E_PAYLOAD:
      return "E_PAYLOAD";
    case FailureCode::E_S_NOTV:
      return "E_S_NOTV";
    case FailureCode::E_S_LOGIN:
      return "E_S_LOGIN";
    case FailureCode::E_S_CERT:
      return "E_S_CERT";
    case FailureCode::E_S_INSTALL:
      return "E_S_INSTALL";
    case FailureCode::Uncoded:
      return "";
  }
  return "";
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
  if (failure.code == FailureCode::Uncoded) return failure.detail;
  std::string out(to_string(failure.code));
  if (!failure.detail.empty()) {
    out += '|';
    out += failure.detail;
  }
  return out;
}

}  // namespace zelq
