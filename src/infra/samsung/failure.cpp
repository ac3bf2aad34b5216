#include "infra/samsung/failure.hpp"

#include "domain/install_failure.hpp"

namespace zelq::samsung {

std::string_view wire_code(SamsungFailureKind kind) {
  switch (kind) {
    case SamsungFailureKind::BadIp:
      return "E_BAD_IP";
    case SamsungFailureKind::NoTv:
      return "E_S_NOTV";
    case SamsungFailureKind::SignIn:
      return "E_S_LOGIN";
    case SamsungFailureKind::Certificate:
      return "E_S_CERT";
    case SamsungFailureKind::InstallFailed:
      return "E_S_INSTALL";
    case SamsungFailureKind::Runtime:
      return "E_RUNTIME";
  }
  return "";
}

SamsungFailure fail(SamsungFailureKind kind, std::string_view text) {
  return {failure_detail(text), kind};
}

SamsungFailure run_err(std::string_view error) {
  if (error == "STALL") return fail(SamsungFailureKind::NoTv, "la TV no responde");
  if (error.starts_with("Tiempo de espera"))
    return fail(SamsungFailureKind::SignIn, "tiempo agotado");
  return fail(SamsungFailureKind::Runtime, error);
}

std::string to_wire(const SamsungFailure& failure) {
  return wire_text(wire_code(failure.kind), failure.message);
}

}  // namespace zelq::samsung
