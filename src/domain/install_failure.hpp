// The LG pipeline's failure record and the rule that turns any failure detail into what the page
// receives: "CODE" or "CODE|detail".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelq {

enum class FailureCode {
  E_BAD_IP,
  E_BAD_PASSPHRASE,
  E_WORKSPACE,
  E_CONNECT,
  E_RUNTIME,
  E_PASSPHRASE,
  E_INSTALL,
  E_LAUNCH,
};

std::string_view to_string(FailureCode code);

struct InstallFailure {
  FailureCode code;
  std::string detail;  // at most `max_detail_chars` characters; may be empty

  bool operator==(const InstallFailure&) const = default;
};

inline constexpr std::size_t max_detail_chars = 400;

// A failure detail: `text` without surrounding Unicode white space, cut to its last 400
// characters (the end of a tool's output is what explains its failure).
std::string failure_detail(std::string_view text);

InstallFailure fail(FailureCode code, std::string_view text);

// "CODE" when the detail is empty, else "CODE|detail".
std::string wire_text(std::string_view code, std::string_view detail);

std::string to_wire(const InstallFailure& failure);

}  // namespace zelq
