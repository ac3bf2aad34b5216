// The Samsung commands' failure record, its codes and its wire text.
#pragma once

#include <string>
#include <string_view>

namespace zelq::samsung {

enum class SamsungFailureKind { BadIp, NoTv, SignIn, Certificate, InstallFailed, Runtime };

std::string_view wire_code(SamsungFailureKind kind);

struct SamsungFailure {
  std::string message;  // empty, or at most 400 characters
  SamsungFailureKind kind;

  bool operator==(const SamsungFailure&) const = default;
};

// `text` without surrounding white space, cut to its last 400 characters.
SamsungFailure fail(SamsungFailureKind kind, std::string_view text);

// A run error turned into a failure: "STALL" -> NoTv "la TV no responde"; a text beginning with
// "Tiempo de espera" -> SignIn "tiempo agotado"; anything else (a start failure) -> Runtime.
SamsungFailure run_err(std::string_view error);

// "CODE" or "CODE|message".
std::string to_wire(const SamsungFailure& failure);

}  // namespace zelq::samsung
